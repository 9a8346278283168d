/*
 * Builds up the ordered attribute list of one event and hands the event to the hub. The Add forms
 * end in Set, the one place that inserts or replaces, while empty text is turned away before it
 * gets there. Lookups scan the list from the front, which keeps insertion order without a separate
 * index and suits events with few attributes.
 */
#include "services/analytics/AnalyticEvent.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/RoundTripText.h"

#include <algorithm>

namespace Quendle::Analytics {

namespace {

// Room made at the first attribute, so that an event of the usual size grows only once.
constexpr std::size_t c_reservedAttributes = 16;

} // namespace

AnalyticEvent& AnalyticEvent::AddString(std::string_view key, std::string_view value)
{
    // Refusing the text leaves a value stored earlier under the same key as it was.
    if (value.empty()) {
        Core::Logging::Log::Error(Core::LogID::ANALYTICS(), "{0} value was null - Ignoring", key);
        return *this;
    }
    Set(key, std::string(value));
    return *this;
}

AnalyticEvent& AnalyticEvent::AddString(std::string_view key, const char* value)
{
    // A string_view must not be built from a null pointer, so null becomes an empty view and takes
    // the refusal path.
    return AddString(key, value != nullptr ? std::string_view(value) : std::string_view());
}

AnalyticEvent& AnalyticEvent::AddInt(std::string_view key, std::int32_t value)
{
    Set(key, value);
    return *this;
}

AnalyticEvent& AnalyticEvent::AddFloat(std::string_view key, float value)
{
    Set(key, value);
    return *this;
}

AnalyticEvent& AnalyticEvent::AddDouble(std::string_view key, double value)
{
    Set(key, value);
    return *this;
}

AnalyticEvent& AnalyticEvent::Add(std::string_view key, std::string_view value)
{
    if (value.empty()) {
        Core::Logging::Log::Error(Core::LogID::ANALYTICS(), "{0} value was null", key);
        return *this;
    }
    Set(key, std::string(value));
    return *this;
}

AnalyticEvent& AnalyticEvent::Add(std::string_view key, const char* value)
{
    return Add(key, value != nullptr ? std::string_view(value) : std::string_view());
}

AnalyticEvent& AnalyticEvent::Add(std::string_view key, const std::optional<std::string>& value)
{
    return Add(key, value ? std::string_view(*value) : std::string_view());
}

void AnalyticEvent::Remove(std::string_view key)
{
    // The other attributes keep their order, and an absent key changes nothing.
    std::erase_if(m_attributes, [key](const Attribute& attribute) { return attribute.first == key; });
}

std::string AttributeText(const AnalyticEvent::AttributeValue& value)
{
    // There is one overload for each alternative of the variant, so a flag is matched exactly and
    // not converted to a number. A new alternative needs its own overload here.
    struct Visitor {
        std::string operator()(std::int32_t number) const { return std::to_string(number); }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        // Floats are not widened first: 0.1f as a double would need the digits 0.10000000149011612
        // to round-trip.
        std::string operator()(float number) const { return RoundTripText::FromFloat(number); }
        std::string operator()(double number) const { return RoundTripText::FromDouble(number); }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(bool flag) const { return flag ? "True" : "False"; }
        std::string operator()(const EnumValue& enumeration) const { return enumeration.name; }
    };
    return std::visit(Visitor{}, value);
}

// The pointer leads into the attribute list, so adding a new key or removing one can invalidate
// it.
const AnalyticEvent::AttributeValue* AnalyticEvent::Find(std::string_view key) const
{
    for (const Attribute& attribute : m_attributes) {
        if (attribute.first == key)
            return &attribute.second;
    }
    return nullptr;
}

void AnalyticEvent::Set(std::string_view key, AttributeValue value)
{
    for (Attribute& attribute : m_attributes) {
        if (attribute.first == key) {
            // Adding "a", "b" and then "a" again leaves the order a, b with the new value in
            // front; the new value may be of another type.
            attribute.second = std::move(value);
            return;
        }
    }
    // The capacity is zero only until the first insertion, so an event without attributes
    // allocates nothing for them.
    if (m_attributes.capacity() == 0)
        m_attributes.reserve(c_reservedAttributes);
    m_attributes.emplace_back(std::string(key), std::move(value));
}

void AnalyticEvent::Send() const { Analytics::Send(*this); }

} // namespace Quendle::Analytics
