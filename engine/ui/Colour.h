#pragma once
// A colour of the presentation layer: red, green, blue and alpha as fractions 0 to 1.

namespace Engine {

struct Colour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    // From 0-255 components, each divided by 255.
    static constexpr Colour FromBytes(int red, int green, int blue, int alpha = 255) noexcept
    {
        return {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                static_cast<float>(blue) / 255.0f, static_cast<float>(alpha) / 255.0f};
    }
    static constexpr Colour White() noexcept { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    friend bool operator==(const Colour&, const Colour&) = default;
};

} // namespace Engine
