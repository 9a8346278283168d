#pragma once
// A render colour: red, green, blue and alpha, each in 0..1.

namespace Quendle::Core::Logging {

struct Colour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Colour&, const Colour&) = default;
};

} // namespace Quendle::Core::Logging
