#pragma once
// A 2D point or size in UI units (canvas units or screen pixels, as the caller says).

namespace Engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vector2 operator+(Vector2 a, Vector2 b) noexcept { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) noexcept { return {a.x - b.x, a.y - b.y}; }
    // Component-wise product (sizes times fractions, scales times offsets).
    friend Vector2 operator*(Vector2 a, Vector2 b) noexcept { return {a.x * b.x, a.y * b.y}; }
    friend Vector2 operator*(Vector2 a, float s) noexcept { return {a.x * s, a.y * s}; }
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

} // namespace Engine
