#pragma once

namespace bv {

// Two single-precision coordinates in character cells, with a per-vector
// comparison tolerance.
class Vector {
public:
    // The plain accessors are defined here, so that the world's per-object
    // box tests compile to a few loads rather than calls.
    Vector() = default;
    Vector(float x, float y) : x(x), y(y) {}

    void setX(float newX) { x = newX; }
    float getX() const { return x; }
    void setY(float newY) { y = newY; }
    float getY() const { return y; }
    void setXY(float newX, float newY) {
        x = newX;
        y = newY;
    }
    void setCompairisonTollerances(float tolerance);
    float getCompairisonTollerances() const;

    void scale(float s);
    float getMagnitude() const;
    void normalize();

    Vector operator+(const Vector& other) const;
    Vector operator-(const Vector& other) const;
    Vector operator*(const Vector& other) const;
    Vector operator/(const Vector& other) const;
    bool operator==(const Vector& other) const;
    bool operator!=(const Vector& other) const;

    float getDegreeDirection();
    void directionMovement(float degrees, float speed);

private:
    float x = 0.0f;
    float y = 0.0f;
    float tolerance = 0.001f;
};

} // namespace bv
