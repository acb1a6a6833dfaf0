/*
 * Does the arithmetic of a two-coordinate vector: length, scaling, component-wise operators,
 * tolerant comparison and angles. The tolerance belongs to the vector it is set on: comparison
 * uses the left operand's, and the arithmetic operators return vectors with the default one.
 * directionMovement also uses it, to decide when an angle counts as a compass point.
 */
#include "engine/Vector.h"

#include <cmath>

namespace bv {

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr double PI = 3.14159265358979323846;

} // namespace

void Vector::setCompairisonTollerances(float newTolerance) {
    tolerance = newTolerance;
}

float Vector::getCompairisonTollerances() const {
    return tolerance;
}

void Vector::scale(float s) {
    x *= s;
    y *= s;
}

float Vector::getMagnitude() const {
    const float sum = x * x + y * y;
    // Written as a negated comparison so a NaN sum also gives 0.
    if (!(sum > 0.0f)) {
        return 0.0f;
    }
    return std::sqrt(sum);
}

void Vector::normalize() {
    const float magnitude = getMagnitude();
    // A zero vector stays as it is, since dividing by its length would give NaN.
    if (magnitude > 0.0f) {
        x /= magnitude;
        y /= magnitude;
    }
}

Vector Vector::operator+(const Vector& other) const {
    return Vector(x + other.x, y + other.y);
}

Vector Vector::operator-(const Vector& other) const {
    return Vector(x - other.x, y - other.y);
}

Vector Vector::operator*(const Vector& other) const {
    return Vector(x * other.x, y * other.y);
}

Vector Vector::operator/(const Vector& other) const {
    return Vector(x / other.x, y / other.y);
}

bool Vector::operator==(const Vector& other) const {
    // Comparisons with NaN are false, so a NaN coordinate never matches.
    return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance;
}

bool Vector::operator!=(const Vector& other) const {
    return !(*this == other);
}

// The result runs from -180 to 180, so (-1, 0) gives -90.
float Vector::getDegreeDirection() {
    const float magnitude = getMagnitude();
    float nx = x;
    float ny = y;
    if (magnitude > 0.0f) {
        nx = x / magnitude;
        ny = y / magnitude;
    }
    // Measured from +y towards +x: (0, 1) is 0 degrees, (1, 0) is 90.
    return static_cast<float>(std::atan2(nx, ny) * DEGREES_PER_RADIAN);
}

// Replaces both coordinates. Degrees run from -y towards +x: 0 gives (0, -speed) and 90 gives
// (speed, 0).
void Vector::directionMovement(float degrees, float speed) {
    x = 0.0f;
    y = 0.0f;

    // fmod keeps the sign, so -450 becomes -90 and then 270. An angle just under 360 is caught by
    // the table's last entry.
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0.0f) {
        angle += 360.0f;
    }

    // The eight compass points are snapped to exact values so that whole-cell
    // speeds give whole-cell moves; diagonals come from a normalised (1, 1).
    struct Bearing {
        float degrees;
        float dx;
        float dy;
    };
    static constexpr Bearing BEARINGS[] = {
        {0.0f, 0.0f, -1.0f},   {45.0f, 1.0f, -1.0f},   {90.0f, 1.0f, 0.0f},
        {135.0f, 1.0f, 1.0f},  {180.0f, 0.0f, 1.0f},   {225.0f, -1.0f, 1.0f},
        {270.0f, -1.0f, 0.0f}, {315.0f, -1.0f, -1.0f}, {360.0f, 0.0f, -1.0f},
    };
    for (const Bearing& bearing : BEARINGS) {
        if (std::fabs(angle - bearing.degrees) > tolerance) {
            continue;
        }
        if (bearing.dx != 0.0f && bearing.dy != 0.0f) {
            // Normalising and scaling back gives a diagonal the same length as a straight move: 45
            // degrees at speed 2 is about (1.41, -1.41). A negative speed has already flipped the
            // signs here, so the length uses its absolute value.
            Vector diagonal(bearing.dx * speed, bearing.dy * speed);
            diagonal.normalize();
            diagonal.scale(std::fabs(speed));
            x = diagonal.x;
            y = diagonal.y;
        } else {
            x = bearing.dx * speed;
            y = bearing.dy * speed;
        }
        return;
    }

    const float radians = static_cast<float>(angle * PI / 180.0);
    x = speed * std::sin(radians);
    // At 30 degrees and speed 2 this gives about (1, -1.73).
    y = -(std::cos(radians) * speed);
}

} // namespace bv
