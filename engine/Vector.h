#pragma once

namespace bv {

// Two single-precision coordinates in character cells, with a per-vector
// comparison tolerance.
class Vector {
public:
    Vector();
    Vector(float x, float y);

    void setX(float x);
    float getX() const;
    void setY(float y);
    float getY() const;
    void setXY(float x, float y);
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
    float x;
    float y;
    float tolerance;
};

} // namespace bv
