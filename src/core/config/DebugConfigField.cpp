/*
 * Converts between text and typed variables for the debug overrides. Each Of overload stores a
 * kind tag with a pointer to the caller's variable, and ToText and SetFromText visit that pointer
 * to pick the conversion. The variable is not owned and must outlive the field; SetFromText can be
 * const because it writes through the pointer. For numbers and bools, a failed conversion leaves
 * the variable unchanged.
 */
#ifndef NDEBUG

#include "core/config/DebugConfigField.h"

#include "core/util/CultureInfo.h"

#include <array>
#include <charconv>
#include <limits>

namespace Quendle::Core::Settings {
namespace {

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    // Blank text ends here; the substr below would throw for a start of npos.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Folds only ASCII letters, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Reads a number written with the current culture's decimal separator. from_chars knows only '.',
// so with ',' the text "1,5" becomes "1.5", while "1,2,3" becomes "1.2.3" and fails because
// parsing stops before its end.
template <typename F>
bool ParseFloating(std::string_view text, F& out)
{
    std::string invariant(Trim(text));
    const std::string& separator = CultureInfo::Current().DecimalSeparator();
    if (separator != ".") {
        // A point is not this culture's separator; letting it through would read "1.234" as a
        // fraction.
        if (invariant.find('.') != std::string::npos)
            return false;
        // The separator's full length is replaced, as it may take several bytes; the search
        // resumes after the inserted point.
        for (std::size_t at = invariant.find(separator); at != std::string::npos; at = invariant.find(separator, at + 1))
            invariant.replace(at, separator.size(), ".");
    }
    F value{};
    const char* end = invariant.data() + invariant.size();
    const auto [stop, error] = std::from_chars(invariant.data(), end, value);
    if (invariant.empty() || error != std::errc() || stop != end)
        return false;
    out = value;
    return true;
}

// Without a precision, to_chars writes the shortest text that reads back as the same value, so
// 0.1f gives "0.1" and the buffer has ample room.
template <typename N>
std::string NumberText(N value)
{
    std::array<char, 64> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::string(text.data(), end) : std::string();
}

} // namespace

// The non-const reference binds only to a variable of that type, so the tag agrees with the
// pointer and no converted temporary can slip in.
DebugConfigField DebugConfigField::Of(std::string name, bool& field, std::vector<ConfigValueMetaData> markers)
{
    return DebugConfigField(std::move(name), DebugFieldKind::Bool, &field, std::move(markers));
}
DebugConfigField DebugConfigField::Of(std::string name, std::int32_t& field, std::vector<ConfigValueMetaData> markers)
{
    return DebugConfigField(std::move(name), DebugFieldKind::Int32, &field, std::move(markers));
}
DebugConfigField DebugConfigField::Of(std::string name, std::int64_t& field, std::vector<ConfigValueMetaData> markers)
{
    return DebugConfigField(std::move(name), DebugFieldKind::Int64, &field, std::move(markers));
}
DebugConfigField DebugConfigField::Of(std::string name, float& field, std::vector<ConfigValueMetaData> markers)
{
    return DebugConfigField(std::move(name), DebugFieldKind::Float, &field, std::move(markers));
}
DebugConfigField DebugConfigField::Of(std::string name, double& field, std::vector<ConfigValueMetaData> markers)
{
    return DebugConfigField(std::move(name), DebugFieldKind::Double, &field, std::move(markers));
}
DebugConfigField DebugConfigField::Of(std::string name, std::string& field, std::vector<ConfigValueMetaData> markers)
{
    return DebugConfigField(std::move(name), DebugFieldKind::String, &field, std::move(markers));
}

// Accepts decimal digits with an optional minus sign and surrounding blanks: " -12 " gives -12. A
// leading plus, trailing characters as in "12px", or a value beyond 64 bits fail, and out then
// keeps its value.
bool DebugConfigField::ParseInteger(std::string_view text, std::int64_t& out)
{
    const std::string_view digits = Trim(text);
    const char* end = digits.data() + digits.size();
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc() || stop != end)
        return false;
    out = value;
    return true;
}

std::string DebugConfigField::ToText() const
{
    struct Writer {
        // SetFromText ignores case, so these words read back as the same bool.
        std::string operator()(bool* field) const { return *field ? "True" : "False"; }
        std::string operator()(std::int32_t* field) const { return std::to_string(*field); }
        std::string operator()(std::int64_t* field) const { return std::to_string(*field); }
        std::string operator()(float* field) const { return NumberText(*field); }
        std::string operator()(double* field) const { return NumberText(*field); }
        std::string operator()(std::string* field) const { return *field; }
        std::string operator()(const EnumAccess& access) const { return access.toText(); }
    };
    return std::visit(Writer{}, m_target);
}

bool DebugConfigField::SetFromText(std::string_view text) const
{
    struct Reader {
        std::string_view text;
        bool operator()(bool* field) const
        {
            const std::string_view word = Trim(text);
            if (EqualsIgnoringCase(word, "true")) {
                *field = true;
                return true;
            }
            if (EqualsIgnoringCase(word, "false")) {
                *field = false;
                return true;
            }
            return false;
        }
        bool operator()(std::int32_t* field) const
        {
            // Parsed at 64 bits first so that the range can be tested: 2147483648 parses but
            // exceeds the 32-bit maximum of 2147483647, and is refused instead of wrapping.
            std::int64_t value = 0;
            if (!ParseInteger(text, value) || value < std::numeric_limits<std::int32_t>::min()
                || value > std::numeric_limits<std::int32_t>::max())
                return false;
            *field = static_cast<std::int32_t>(value);
            return true;
        }
        bool operator()(std::int64_t* field) const { return ParseInteger(text, *field); }
        bool operator()(float* field) const { return ParseFloating(text, *field); }
        bool operator()(double* field) const { return ParseFloating(text, *field); }
        // Text is taken as it stands, blanks included, and no content is refused.
        bool operator()(std::string* field) const
        {
            *field = std::string(text);
            return true;
        }
        // Enumerations bring their own converter, which gets the trimmed text and decides success.
        bool operator()(const EnumAccess& access) const { return access.setFromText(Trim(text)); }
    };
    return std::visit(Reader{text}, m_target);
}

std::string_view DebugConfigField::KindName(DebugFieldKind kind)
{
    switch (kind) {
    case DebugFieldKind::Bool:
        return "bool";
    case DebugFieldKind::Int32:
        return "32-bit integer";
    case DebugFieldKind::Int64:
        return "64-bit integer";
    case DebugFieldKind::Float:
        return "float";
    case DebugFieldKind::Double:
        return "double";
    case DebugFieldKind::String:
        return "text";
    case DebugFieldKind::Enum:
        return "enumeration";
    }
    // Reached only by a value that is none of the enumerators above.
    return "unknown";
}

} // namespace Quendle::Core::Settings

#endif
