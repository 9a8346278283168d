#pragma once
// One analytics event: a name, typed attributes and whether the common segmentation
// attributes are wanted. Made for each event, filled, sent and dropped.
//
// Attributes hold 32- or 64-bit integers, floats, doubles, text, a flag or an enumeration
// value (its name and number); setting a key again replaces its value in place, and keys
// enumerate in the order of their first insertion. AddString refuses an empty or absent
// text with the error line "{0} value was null - Ignoring" on the "Analytics" category, the
// typed Add refuses it with "{0} value was null"; the event goes on without that attribute.
// Every Add returns the event, so calls chain. A small value type; main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Quendle::Analytics {

// An enumeration value as an attribute: its name and its number.
struct EnumValue {
    std::string name;
    std::int64_t value = 0;
    bool operator==(const EnumValue&) const = default;
};

class AnalyticEvent {
public:
    using AttributeValue = std::variant<std::int32_t, std::int64_t, float, double, std::string, bool, EnumValue>;
    using Attribute = std::pair<std::string, AttributeValue>;

    AnalyticEvent(std::string name, bool includeCommonSegmentation)
        : Name(std::move(name)), IncludeCommonSegmentation(includeCommonSegmentation)
    {
    }

    AnalyticEvent& AddString(std::string_view key, std::string_view value);
    // A null text counts as absent.
    AnalyticEvent& AddString(std::string_view key, const char* value);
    AnalyticEvent& AddInt(std::string_view key, std::int32_t value);
    AnalyticEvent& AddFloat(std::string_view key, float value);
    AnalyticEvent& AddDouble(std::string_view key, double value);

    // The typed form: text (empty or absent is refused), or a value kept as given.
    AnalyticEvent& Add(std::string_view key, std::string_view value);
    AnalyticEvent& Add(std::string_view key, const char* value);
    AnalyticEvent& Add(std::string_view key, const std::string& value) { return Add(key, std::string_view(value)); }
    AnalyticEvent& Add(std::string_view key, const std::optional<std::string>& value);
    AnalyticEvent& Add(std::string_view key, std::int32_t value) { return Put(key, value); }
    AnalyticEvent& Add(std::string_view key, std::int64_t value) { return Put(key, value); }
    AnalyticEvent& Add(std::string_view key, float value) { return Put(key, value); }
    AnalyticEvent& Add(std::string_view key, double value) { return Put(key, value); }
    AnalyticEvent& Add(std::string_view key, bool value) { return Put(key, value); }
    AnalyticEvent& Add(std::string_view key, EnumValue value) { return Put(key, std::move(value)); }

    // The value under `key`, or null.
    const AttributeValue* Find(std::string_view key) const;
    const std::vector<Attribute>& Attributes() const { return m_attributes; }
    // Drops the attribute under `key` (used to strip credentials before anything leaves).
    void Remove(std::string_view key);

    // Hands the event to the analytics hub (Analytics::Send).
    void Send() const;

    std::string Name;
    bool IncludeCommonSegmentation;

private:
    AnalyticEvent& Put(std::string_view key, AttributeValue value)
    {
        Set(key, std::move(value));
        return *this;
    }
    void Set(std::string_view key, AttributeValue value);

    std::vector<Attribute> m_attributes;
};

// The attribute's text form: decimal numbers (doubles and floats in their shortest
// round-trip form), "True"/"False", an enumeration's name.
std::string AttributeText(const AnalyticEvent::AttributeValue& value);

} // namespace Quendle::Analytics
