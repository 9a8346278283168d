/*
 * Builds one-line JSON records for analytics events and appends them to the outbox. CustomEvent
 * checks its input and calls WriteAnalyticsLine, which first tries DirectLine, a writer that
 * appends straight to a string, and falls back to GeneralLine when that declines. Both must give
 * the same bytes for input that both accept, so a change to member order, escaping or number
 * format belongs in both. AnalyticsLine offers the same route to callers outside this service.
 */
#include "services/analytics/EngineAnalyticsService.h"

#include "core/json/JSON.h"
#include "services/analytics/AnalyticsOutbox.h"
#include "services/analytics/AnalyticsPrivacy.h"

#include <array>
#include <charconv>
#include <chrono>
#include <iterator>

namespace Quendle::Analytics {

namespace {

// Integers widen to 64 bits and floats to double, and an enum goes out as its name. AppendValue
// makes the same choices for the direct writer, so a new kind of value has to be handled in both.
Core::JSONValue ToJson(const AnalyticEvent::AttributeValue& value)
{
    struct Visitor {
        Core::JSONValue operator()(std::int32_t number) const { return Core::JSONValue(static_cast<std::int64_t>(number)); }
        Core::JSONValue operator()(std::int64_t number) const { return Core::JSONValue(number); }
        Core::JSONValue operator()(float number) const { return Core::JSONValue(static_cast<double>(number)); }
        Core::JSONValue operator()(double number) const { return Core::JSONValue(number); }
        Core::JSONValue operator()(const std::string& text) const { return Core::JSONValue(text); }
        Core::JSONValue operator()(bool flag) const { return Core::JSONValue(flag); }
        Core::JSONValue operator()(const EnumValue& enumeration) const { return Core::JSONValue(enumeration.name); }
    };
    return std::visit(Visitor{}, value);
}

// The line through the general JSON writer: an object built member by member (a repeated
// key keeps its first place and takes the last value), then written compact.
std::string GeneralLine(std::string_view service, std::string_view name, std::string_view user, std::int64_t time,
                        const EngineAnalyticsService::Parameters& attributes,
                        const std::vector<std::pair<std::string, double>>& metrics)
{
    Core::JSONObject line;
    line.Set("service", std::string(service));
    line.Set("name", std::string(name));
    line.Set("time", time);
    // An empty user leaves the member out; DirectLine applies the same test.
    if (!user.empty())
        line.Set("user", std::string(user));
    Core::JSONObject attributeObject;
    for (const auto& [key, value] : attributes) {
        if (!AnalyticsPrivacy::IsPrivateKey(key))
            attributeObject.Set(key, ToJson(value));
    }
    line.Set("attributes", std::move(attributeObject));
    // The test looks at the list before private keys are dropped, so a list of private metrics
    // alone still gives an empty "metrics" object. DirectLine does likewise.
    if (!metrics.empty()) {
        Core::JSONObject metricObject;
        for (const auto& [key, value] : metrics) {
            if (!AnalyticsPrivacy::IsPrivateKey(key))
                metricObject.Set(key, value);
        }
        line.Set("metrics", std::move(metricObject));
    }
    // Compact JSON escapes line breaks inside texts, so the line stays one line.
    return Core::JSON::Serialise(Core::JSONValue(std::move(line)), false, true).value_or(std::string());
}

// The direct writer below produces the general writer's bytes for what it accepts, and
// declines (false) what needs that writer's judgement: a text that is not UTF-8 or holds a
// surrogate half, a key that comes twice.

bool IsContinuation(unsigned char byte)
{
    // Continuation bytes have the form 10xxxxxx, so the top two bits decide.
    return (byte & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence at `index`, as the general writer decodes it; 0 when it is
// not UTF-8 or encodes a surrogate half.
std::size_t SequenceLength(std::string_view text, std::size_t index)
{
    const std::size_t remaining = text.size() - index;
    const auto at = [&](std::size_t offset) { return static_cast<unsigned char>(text[index + offset]); };
    const unsigned char lead = at(0);
    // Two-byte leads start at C2 because C0 and C1 could only encode ASCII in overlong form. For
    // example C3 A9 gives 2, while C3 at the end of the text gives 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return remaining >= 2 && IsContinuation(at(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 a second byte below A0 would be an overlong form of a shorter sequence.
        if (remaining < 3 || !IsContinuation(at(1)) || !IsContinuation(at(2)) || (lead == 0xE0 && at(1) < 0xA0))
            return 0;
        // ED followed by A0 or more encodes D800 to DFFF, the surrogate range: ED A0 80 gives 0,
        // but ED 9F BF, the last character before it, gives 3.
        return lead == 0xED && at(1) >= 0xA0 ? 0 : 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // The bounds on the second byte keep the value between U+10000 and U+10FFFF: below 90
        // after F0 is overlong, and 90 or more after F4 is past the end of Unicode.
        if (remaining < 4 || !IsContinuation(at(1)) || !IsContinuation(at(2)) || !IsContinuation(at(3))
            || (lead == 0xF0 && at(1) < 0x90) || (lead == 0xF4 && at(1) >= 0x90))
            return 0;
        return 4;
    }
    // Reached by stray continuation bytes, C0, C1 and leads above F4.
    return 0;
}

// Printable ASCII other than the quote and the backslash: copied as it is.
constexpr std::array<bool, 256> MakePlain()
{
    std::array<bool, 256> table{};
    for (int byte = 0x20; byte < 0x7F; ++byte)
        table[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    return table;
}

// Built at compile time, so the scan in AppendText costs one lookup per byte.
constexpr std::array<bool, 256> c_plain = MakePlain();

// Appends the text as a quoted JSON string. On false, out is left with the opening quote and
// whatever was copied so far, so the caller has to throw the whole line away.
bool AppendText(std::string& out, std::string_view text)
{
    static constexpr char c_hex[] = "0123456789abcdef";
    out.push_back('"');
    const std::size_t size = text.size();
    std::size_t index = 0;
    while (index < size) {
        std::size_t run = index;
        // Copies the longest plain stretch in one go. The text ab"c becomes the run ab, then an
        // escaped quote, then the run c.
        while (run < size && c_plain[static_cast<unsigned char>(text[run])])
            ++run;
        if (run != index) {
            out.append(text.data() + index, run - index);
            index = run;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte < 0x80) {
            switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case 0x08:
                out += "\\b";
                break;
            case 0x09:
                out += "\\t";
                break;
            case 0x0A:
                out += "\\n";
                break;
            case 0x0C:
                out += "\\f";
                break;
            case 0x0D:
                out += "\\r";
                break;
            // DEL is not in the plain table but needs no escape in JSON, so it is copied as it is.
            case 0x7F:
                out.push_back(static_cast<char>(byte));
                break;
            default:
                out += "\\u00";
                out.push_back(c_hex[byte >> 4]);
                out.push_back(c_hex[byte & 0xF]);
                break;
            }
            ++index;
            continue;
        }
        const std::size_t length = SequenceLength(text, index);
        if (length == 0)
            return false;
        out.append(text.data() + index, length);
        index += length;
    }
    out.push_back('"');
    return true;
}

void AppendInteger(std::string& out, std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars has room and its
    // error code needs no check. It writes no terminator, hence the length from result.ptr.
    char digits[24];
    const std::to_chars_result result = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

void AppendReal(std::string& out, double value)
{
    // Real numbers borrow the JSON writer's formatting, so both line writers agree on the digits.
    out += Core::JSON::Serialise(Core::JSONValue(value)).value_or("0");
}

bool AppendValue(std::string& out, const AnalyticEvent::AttributeValue& value)
{
    struct Visitor {
        std::string& out;
        bool operator()(std::int32_t number) const { AppendInteger(out, number); return true; }
        bool operator()(std::int64_t number) const { AppendInteger(out, number); return true; }
        bool operator()(float number) const { AppendReal(out, static_cast<double>(number)); return true; }
        bool operator()(double number) const { AppendReal(out, number); return true; }
        bool operator()(const std::string& text) const { return AppendText(out, text); }
        bool operator()(bool flag) const { out += flag ? "true" : "false"; return true; }
        bool operator()(const EnumValue& enumeration) const { return AppendText(out, enumeration.name); }
    };
    return std::visit(Visitor{out}, value);
}

// The members of a list that are written (private keys left out), or false when a kept key
// comes twice.
template <typename Pairs, typename WriteValue>
bool AppendMembers(std::string& out, const Pairs& pairs, WriteValue writeValue)
{
    out.push_back('{');
    // A flag rather than i == 0, because the first pair may be private: a private key followed by
    // b must give {"b":...} with no leading comma. A list with nothing to write gives {}.
    bool first = true;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string& key = pairs[i].first;
        if (AnalyticsPrivacy::IsPrivateKey(key))
            continue;
        // Compares with all earlier keys, which needs no extra memory but grows with the square of
        // the list length. A repeat is left to the general writer, which keeps the last value.
        for (std::size_t j = 0; j < i; ++j) {
            if (pairs[j].first == key)
                return false; // the earlier one was kept too unless private, and then so is this one
        }
        if (!first)
            out.push_back(',');
        first = false;
        if (!AppendText(out, key))
            return false;
        out.push_back(':');
        if (!writeValue(pairs[i].second))
            return false;
    }
    out.push_back('}');
    return true;
}

bool DirectLine(std::string& out, std::string_view service, std::string_view name, std::string_view user,
                std::int64_t time, const EngineAnalyticsService::Parameters& attributes,
                const std::vector<std::pair<std::string, double>>& metrics)
{
    // clear() leaves the string's capacity in practice, so a caller that passes the same string
    // again avoids fresh allocations.
    out.clear();
    out.append(std::string_view("{\"service\":"));
    if (!AppendText(out, service))
        return false;
    out.append(std::string_view(",\"name\":"));
    if (!AppendText(out, name))
        return false;
    out.append(std::string_view(",\"time\":"));
    AppendInteger(out, time);
    if (!user.empty()) {
        out.append(std::string_view(",\"user\":"));
        if (!AppendText(out, user))
            return false;
    }
    out.append(std::string_view(",\"attributes\":"));
    if (!AppendMembers(out, attributes, [&out](const AnalyticEvent::AttributeValue& value) { return AppendValue(out, value); }))
        return false;
    if (!metrics.empty()) {
        out.append(std::string_view(",\"metrics\":"));
        if (!AppendMembers(out, metrics, [&out](double value) { AppendReal(out, value); return true; }))
            return false;
    }
    out.push_back('}');
    return true;
}

} // namespace

bool WriteAnalyticsLine(std::string& out, std::string_view service, std::string_view name, std::string_view user,
                        const EngineAnalyticsService::Parameters& attributes,
                        const std::vector<std::pair<std::string, double>>& metrics)
{
    // Milliseconds since the epoch, read once before either writer runs, so a line that falls back
    // keeps the same time.
    const std::int64_t time = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    if (DirectLine(out, service, name, user, time, attributes, metrics))
        return true;
    // Assignment replaces the partial text that a declined direct attempt left in out. An empty
    // result means that the general writer failed too, and it is reported as false.
    out = GeneralLine(service, name, user, time, attributes, metrics);
    return !out.empty();
}

// The flag is not passed on: a caller recognises failure by the empty string.
std::string AnalyticsLine(std::string_view service, std::string_view name, std::string_view user,
                          const EngineAnalyticsService::Parameters& attributes,
                          const std::vector<std::pair<std::string, double>>& metrics)
{
    std::string line;
    WriteAnalyticsLine(line, service, name, user, attributes, metrics);
    return line;
}

// Takes the time from the caller instead of the clock, so its output can be compared with that of
// DirectAnalyticsLine for the same input.
std::string GeneralAnalyticsLine(std::string_view service, std::string_view name, std::string_view user,
                                 std::int64_t time, const EngineAnalyticsService::Parameters& attributes,
                                 const std::vector<std::pair<std::string, double>>& metrics)
{
    return GeneralLine(service, name, user, time, attributes, metrics);
}

// Unlike WriteAnalyticsLine it has no fallback: false means that the direct writer declined, and
// out then holds an unfinished line.
bool DirectAnalyticsLine(std::string& out, std::string_view service, std::string_view name, std::string_view user,
                         std::int64_t time, const EngineAnalyticsService::Parameters& attributes,
                         const std::vector<std::pair<std::string, double>>& metrics)
{
    return DirectLine(out, service, name, user, time, attributes, metrics);
}

EngineAnalyticsService& EngineAnalyticsService::Instance()
{
    static EngineAnalyticsService service(AnalyticsOutbox::Instance());
    return service;
}

AnalyticsResult EngineAnalyticsService::CustomEvent(const std::string& name, const Parameters& parameters)
{
    // Tested before the arguments, because the provider takes this answer as a reason to resend;
    // the other answers are final for it.
    if (!m_initialised)
        return AnalyticsResult::NotInitialized;
    if (name.empty())
        return AnalyticsResult::InvalidData;
    // Counts the parameters as passed, private keys included, although those are dropped from the
    // line later. Exactly c_maxParameters is accepted.
    if (parameters.size() > c_maxParameters)
        return AnalyticsResult::TooManyItems;
    // The line is built in a member that is reused from event to event, so its content holds until
    // the next call that gets this far.
    if (!WriteAnalyticsLine(m_line, "engine", name, m_userId, parameters, {}))
        return AnalyticsResult::InvalidData;
    // A refusal by the outbox is reported as the size limit, whatever the outbox's reason.
    return m_outbox.Append(m_line) ? AnalyticsResult::Ok : AnalyticsResult::SizeLimitReached;
}

} // namespace Quendle::Analytics
