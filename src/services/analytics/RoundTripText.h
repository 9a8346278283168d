#pragma once
// Doubles and floats as the shortest decimal text that reads back to the same value
// (invariant: '.' as the decimal point, no grouping), and the reverse. Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Analytics {

struct RoundTripText {
    static std::string FromDouble(double value);
    static std::string FromFloat(float value);
    // None unless the whole text (surrounding blanks allowed) is one decimal number.
    static std::optional<double> ToDouble(std::string_view text);
};

} // namespace Quendle::Analytics
