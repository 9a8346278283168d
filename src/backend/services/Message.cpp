/*
 * Builds messages from JSON trees and passes their read mark on to a service. There are two ways
 * in: the short CreateFromDataTree takes the read flag and recipient kind from the tree, while the
 * longer one is told the recipient and goes through Initialise, SetLocalisation and then the
 * dates. Either gives null when the guid or type is missing, and the longer one also logs why. Raw
 * second counts are kept beside the dates made from them.
 */
#include "backend/services/Message.h"

#include "backend/services/AnswerReader.h"
#include "backend/services/ServicesLog.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"

#include <charconv>
#include <cstdio>

namespace Quendle::Corvane {

namespace {

std::optional<PayloadDescription> ReadPayload(const Core::JSONObject& tree)
{
    const Core::JSONObject* payload = AnswerReader::Object(tree, "payload");
    return payload != nullptr ? PayloadDescription::CreateFromDataTree(*payload) : std::nullopt;
}

std::optional<Core::JSONValue> ReadData(const Core::JSONObject& tree)
{
    // The value is copied, so the message does not depend on the tree after it is built.
    const Core::JSONValue* data = AnswerReader::Member(tree, "data");
    return data != nullptr ? std::optional<Core::JSONValue>(*data) : std::nullopt;
}

// Seconds since the epoch that a date can hold (about +-292 billion years would overflow
// the clock's arithmetic, so keep to a range a real message can have).
bool PlausibleSeconds(std::int64_t seconds)
{
    constexpr std::int64_t c_limit = 253402300799; // 9999-12-31T23:59:59Z
    return seconds >= -c_limit && seconds <= c_limit;
}

const char* RecipientName(MessageRecipientType type)
{
    switch (type) {
    case MessageRecipientType::App:
        return "App";
    case MessageRecipientType::User:
        return "User";
    case MessageRecipientType::Alliance:
        return "Alliance";
    }
    // Reached only by a number outside the enum, which is then shown as an app message.
    return "App";
}

std::string FormatTime(Message::TimePoint time)
{
    // Rounding down, not towards zero, keeps the clock part from going negative before 1970: -1
    // second falls on 1969-12-31 and prints as 23:59:59.
    const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss<std::chrono::seconds> clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

} // namespace

// A count outside the plausible range becomes 1970-01-01 instead of overflowing. Only the date is
// affected, as the raw field keeps the number that was given.
Message::TimePoint Message::TimestampToDatetime(std::int64_t seconds)
{
    return TimePoint(std::chrono::seconds(PlausibleSeconds(seconds) ? seconds : 0));
}

// Fills in neither ExpireAt nor the start time, event id, recipient id or localisation, which keep
// their defaults. The typed id comes from "msg_id" here but from "id" in Initialise.
std::shared_ptr<Message> Message::CreateFromDataTree(IMessageMarkReadService* markReadService, const Core::JSONObject& tree)
{
    std::optional<std::string> guid = AnswerReader::Text(tree, "guid");
    const std::optional<std::int32_t> type = AnswerReader::Integer<std::int32_t>(tree, "type");
    if (!guid || !type)
        return nullptr;
    auto message = std::make_shared<Message>();
    message->m_markReadService = markReadService;
    message->GUID = std::move(*guid);
    message->Type = *type;
    message->ExpiryTime = AnswerReader::Integer<std::int64_t>(tree, "expires").value_or(0);
    message->IsRead = AnswerReader::Bool(tree, "read").value_or(false);
    message->TypedMessageID = AnswerReader::Integer<std::int32_t>(tree, "msg_id").value_or(-1);
    message->Data = ReadData(tree);
    message->Payload = ReadPayload(tree);
    // The tree names no recipient kind, so it follows from the typed id: 12 means a user message,
    // while 0 or a missing id, read as -1, means an app message.
    message->RecipientType = message->TypedMessageID > 0 ? MessageRecipientType::User : MessageRecipientType::App;
    return message;
}

std::shared_ptr<Message> Message::CreateFromDataTree(IMessageMarkReadService* markReadService, const Core::JSONObject& tree,
                                                     MessageRecipientType recipientType, std::int64_t recipientId)
{
    auto message = std::make_shared<Message>();
    std::string failure;
    // The order matters: SetLocalisation runs only after Initialise succeeded, so `failure` holds
    // the reason of the first step that failed.
    if (!message->Initialise(markReadService, tree, recipientType, recipientId, failure) ||
        !message->SetLocalisation(tree, failure)) {
        Core::Logging::Log::Warning(ServicesLog(), "{0}", failure);
        return nullptr;
    }
    // A message without "expires" has an ExpiryTime of 0 and so gets 1970-01-01 as its date.
    message->ExpireAt = TimestampToDatetime(message->ExpiryTime);
    if (const Core::JSONValue* starts = AnswerReader::Member(tree, "starts")) {
        // The start may be a number or a number written as text. Without the key, StartingTime and
        // StartAt keep their defaults, but a value of another kind rejects the whole message.
        std::optional<std::int64_t> seconds = AnswerReader::ToInteger<std::int64_t>(*starts);
        if (!seconds) {
            const std::string* text = starts->AsString();
            std::int64_t parsed = 0;
            const char* end = text != nullptr ? text->data() + text->size() : nullptr;
            // Parsing has to reach the end of the text, so "1700000000" is taken and "17x" is
            // refused. The null and empty tests come first because from_chars needs a real range.
            if (text == nullptr || text->empty() || std::from_chars(text->data(), end, parsed).ptr != end) {
                Core::Logging::Log::Warning(ServicesLog(), "{0}", std::string("Message start time is not a number."));
                return nullptr;
            }
            seconds = parsed;
        }
        message->StartingTime = *seconds;
        message->StartAt = TimestampToDatetime(*seconds);
    }
    return message;
}

bool Message::Initialise(IMessageMarkReadService* markReadService, const Core::JSONObject& tree,
                         MessageRecipientType recipientType, std::int64_t recipientId, std::string& failure)
{
    std::optional<std::string> guid = AnswerReader::Text(tree, "guid");
    const std::optional<std::int32_t> type = AnswerReader::Integer<std::int32_t>(tree, "type");
    // Both required keys are checked before a member is written, so a refused tree leaves the
    // message untouched.
    if (!guid || !type) {
        failure = "GUID or type not given.";
        return false;
    }
    m_markReadService = markReadService;
    GUID = std::move(*guid);
    Type = *type;
    ExpiryTime = AnswerReader::Integer<std::int64_t>(tree, "expires").value_or(0);
    TypedMessageID = AnswerReader::Integer<std::int32_t>(tree, "id").value_or(-1);
    Data = ReadData(tree);
    EventID = AnswerReader::Integer<std::int32_t>(tree, "event_id").value_or(0);
    Payload = ReadPayload(tree);
    // For an alliance message the tree's own "alliance_id" wins over the id passed in, which
    // serves as the fallback. Other kinds use the passed id as it is.
    RecipientID = recipientType == MessageRecipientType::Alliance
                      ? AnswerReader::Integer<std::int64_t>(tree, "alliance_id").value_or(recipientId)
                      : recipientId;
    IsRead = false;
    RecipientType = recipientType;
    return true;
}

// A missing "localisation" is valid and leaves the list empty. One malformed entry fails the whole
// list, and the entries read before it are dropped, so a half-read list is never kept.
bool Message::SetLocalisation(const Core::JSONObject& tree, std::string& failure)
{
    m_localisation.clear();
    const Core::JSONValue* localisation = AnswerReader::Member(tree, "localisation");
    if (localisation == nullptr)
        return true;
    const Core::JSONArray* entries = localisation->AsArray();
    if (entries == nullptr) {
        failure = "Message localisation is not a list.";
        return false;
    }
    for (const Core::JSONValue& element : *entries) {
        const Core::JSONObject* entry = element.AsObject();
        if (entry == nullptr) {
            failure = "Message localisation entry is not an object.";
            m_localisation.clear();
            return false;
        }
        std::map<std::string, std::optional<std::string>> texts;
        for (const auto& [key, value] : *entry) {
            const std::string* text = value.AsString();
            // A value that is not text keeps its key with none: {"en": "Hi", "fr": 5} gives "Hi"
            // for en and none for fr.
            texts[key] = text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
        }
        m_localisation.push_back(std::move(texts));
    }
    return true;
}

std::shared_ptr<AsyncCorvaneOperation<bool>> Message::MarkMessageRead(std::function<void(bool, std::int32_t)> callback)
{
    // The three-parameter lambda selects the other overload and drops the recipient kind. The test
    // for an empty callback must sit inside, because the wrapper itself is never empty.
    return MarkMessageRead([callback = std::move(callback)](bool success, std::int32_t id, MessageRecipientType) {
        if (callback)
            callback(success, id);
    });
}

std::shared_ptr<AsyncCorvaneOperation<bool>> Message::MarkMessageRead(IMessageMarkReadService::MarkReadCallback callback)
{
    // The flag is set before the service is asked, so the message counts as read at once, whatever
    // the service later reports. Without a service the callback is not called and the handle is
    // null.
    IsRead = true;
    return m_markReadService != nullptr ? m_markReadService->MarkMessageRead(*this, std::move(callback)) : nullptr;
}

// Data and EventID are left out of the text. Localisation entries are turned back into JSON, with
// keys in map order and texts that are none written as null.
std::string Message::ToString() const
{
    Core::JSONArray localisation;
    for (const auto& entry : m_localisation) {
        Core::JSONObject texts;
        for (const auto& [key, value] : entry)
            texts.Set(key, value ? Core::JSONValue(*value) : Core::JSONValue());
        localisation.emplace_back(std::move(texts));
    }
    return "[Message: GUID=" + GUID + ", TypedMessageID=" + std::to_string(TypedMessageID) +
           ", RecipientType=" + RecipientName(RecipientType) + ", Type=" + std::to_string(Type) +
           ", ExpiryTime=" + std::to_string(ExpiryTime) + ", ExpireAt=" + FormatTime(ExpireAt) +
           ", StartingTime=" + std::to_string(StartingTime) + ", StartAt=" + FormatTime(StartAt) +
           ", PayloadDescription=" + (Payload ? Payload->ToString() : std::string()) +
           ", IsRead=" + (IsRead ? "True" : "False") + ", RecipientID=" + std::to_string(RecipientID) +
           ", Localisation=" + Core::JSON::Serialise(Core::JSONValue(std::move(localisation))).value_or("[]") + "]";
}

} // namespace Quendle::Corvane
