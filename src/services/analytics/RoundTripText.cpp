/*
 * Converts floating-point numbers to text and back without using the locale, with fixed spellings
 * for NaN and the infinities that both directions share.
 */
#include "services/analytics/RoundTripText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Quendle::Analytics {

namespace {

// Instantiated per type because the shortest text depends on precision: 0.1f gives "0.1", but
// widened to double it would give "0.10000000149011612".
template <typename T>
std::string Shortest(T value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // Writes no terminating zero, so the end comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string RoundTripText::FromDouble(double value) { return Shortest(value); }

std::string RoundTripText::FromFloat(float value) { return Shortest(value); }

std::optional<double> RoundTripText::ToDouble(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text == "NaN")
        return std::nan("");
    if (text == "Infinity")
        return HUGE_VAL;
    if (text == "-Infinity")
        return -HUGE_VAL;
    // std::from_chars rejects a leading plus, so " +1.5 " is cut down to "1.5".
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects leftovers such as "1.5x" and out-of-range numbers such as "1e999".
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace Quendle::Analytics
