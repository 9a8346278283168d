#pragma once
// One analytics event: a name, typed attributes and whether the common segmentation
// attributes are wanted. Made for each event, filled, sent and dropped.
//
// Attributes hold 32-bit integers, floats, doubles or text; setting a key again
// replaces its value in place, and keys enumerate in the order of their first insertion.
// AddString refuses an empty or absent text with the error line "{0} value was null -
// Ignoring" on the "Analytics" category and the event goes on without that attribute.
// Every Add returns the event, so calls chain. A small value type; main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Quendle::Analytics {

class AnalyticEvent {
public:
    using AttributeValue = std::variant<std::int32_t, float, double, std::string>;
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

    // The value under `key`, or null.
    const AttributeValue* Find(std::string_view key) const;
    const std::vector<Attribute>& Attributes() const { return m_attributes; }

    // Hands the event to the analytics hub (Analytics::Send).
    void Send() const;

    std::string Name;
    bool IncludeCommonSegmentation;

private:
    void Set(std::string_view key, AttributeValue value);

    std::vector<Attribute> m_attributes;
};

} // namespace Quendle::Analytics
