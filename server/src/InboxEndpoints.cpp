/*
 * Stores messages between players and lists them or marks them read, with the wire versions
 * sharing most of the code. SendDays and SendMinutes differ only in the expiry field and its unit;
 * both end in Send, which builds a MessageRecord and stores it once its checks have passed. The
 * two getters read the records back from the store and differ in the envelope and some field
 * names. Register binds the paths, several of them to the same handler.
 */
#include "server/src/InboxEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"
#include "server/src/RandomText.h"

#include <algorithm>

namespace Zindle::Server {

namespace {

constexpr std::size_t c_contentLimit = 16 * 1024;
constexpr std::size_t c_pushTextLimit = 512;
// The longest expiry is 365 days, which is 525600 minutes.
constexpr std::int64_t c_maxExpiryMinutes = 365LL * 24 * 60;

std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

Reply Send(RequestContext& context, std::string_view expiryKey, std::int64_t secondsPerUnit)
{
    const auto recipient = JsonFields::Integer(context.message, "user_id");
    // Existence is checked before friendship, so an unknown player and a player who is not a
    // friend get different error codes.
    if (!recipient || !context.store.LoadUser(*recipient)) {
        return Reply::Error(BackendErrors::MessagingRecipientNotExist, "No such player");
    }
    if (*recipient == context.userId || !context.store.AreFriends(context.userId, *recipient)) {
        return Reply::Error(BackendErrors::MessagingRecipientInvalid, "Messages go to friends only");
    }
    MessageRecord message;
    message.guid = RandomText::Guid();
    message.recipientId = *recipient;
    message.senderId = context.userId;
    message.createdAt = context.now;
    // A missing or non-integer type becomes 0, and a value outside the 32-bit range moves to the
    // nearest end: 3000000000 is stored as 2147483647.
    message.type = std::clamp<std::int64_t>(JsonFields::Integer(context.message, "type").value_or(0), INT32_MIN,
                                            INT32_MAX);
    // The stored content must be valid JSON because WriteData emits it verbatim, so a missing
    // member is stored as the JSON value null.
    message.content = "null";
    if (auto content = JsonFields::Member(context.message, "content")) {
        message.content = simdjson::minify(*content);
    }
    // The limit of 16384 bytes applies to the minified text, so whitespace between tokens in the
    // request does not count.
    if (message.content.size() > c_contentLimit) {
        return Reply::Error(BackendErrors::Unknown, "\"content\" is too long");
    }
    const std::int64_t expiry = JsonFields::Integer(context.message, expiryKey).value_or(0);
    // The unit is turned into minutes first: 2 days give 2 * 1440 = 2880 minutes, so expiresAt is
    // now + 172800 seconds. 400 days are cut to 365, and a missing, zero or negative expiry is
    // stored as 0.
    const std::int64_t expiryMinutes = std::clamp<std::int64_t>(expiry * (secondsPerUnit / 60), 0, c_maxExpiryMinutes);
    message.expiresAt = expiryMinutes > 0 ? context.now + expiryMinutes * 60 : 0;

    if (auto push = JsonFields::Object(context.message, "push_notification")) {
        const auto title = JsonFields::Text(*push, "title");
        const auto text = JsonFields::Text(*push, "message");
        const auto deeplink = JsonFields::Text(*push, "deeplink");
        // Each text that is given is measured in bytes, even if the push is then dropped for lack
        // of a title or message.
        for (const auto& field : {title, text, deeplink}) {
            if (field && field->size() > c_pushTextLimit) {
                return Reply::Error(BackendErrors::Unknown, "A push notification text is too long");
            }
        }
        // A push needs both title and message. If one is missing, the push is left out without an
        // error and the message is still stored.
        if (title && text) {
            message.pushTitle = std::string(*title);
            message.pushMessage = std::string(*text);
            if (deeplink) {
                message.pushDeeplink = std::string(*deeplink);
            }
        }
    }
    if (context.store.AddMessage(message) == 0) {
        return Reply::Error(BackendErrors::InternalError, "The message could not be stored");
    }
    return Reply::Json("{}");
}

Reply SendDays(RequestContext& context)
{
    return Send(context, "expiry_days", 24 * 60 * 60);
}

Reply SendMinutes(RequestContext& context)
{
    return Send(context, "expiry_mins", 60);
}

void WriteData(JsonWriter& writer, const MessageRecord& message)
{
    writer.Key("data");
    // RawValue copies the text without quoting or escaping it. The content may be any JSON value,
    // an array or null as well as an object, whatever the type argument says.
    writer.RawValue(message.content.data(), message.content.size(), rapidjson::kObjectType);
}

Reply GetV1(RequestContext& context)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("messages");
    writer.StartArray();
    for (const auto& message : context.store.MessagesFor(context.userId, context.now)) {
        writer.StartObject();
        writer.Key("guid");
        JsonFields::WriteText(writer, message.guid);
        writer.Key("type");
        writer.Int64(message.type);
        writer.Key("expires");
        writer.Int64(message.expiresAt);
        writer.Key("read");
        writer.Bool(message.read);
        writer.Key("msg_id");
        writer.Int64(message.id);
        WriteData(writer, message);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

// The "app" and "alliance" lists are written empty so that their keys are present; messages go
// under "user". The message number is called "id" here but "msg_id" in GetV1.
Reply GetV11(RequestContext& context)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("app");
    writer.StartArray();
    writer.EndArray();
    writer.Key("user");
    writer.StartArray();
    for (const auto& message : context.store.MessagesFor(context.userId, context.now)) {
        writer.StartObject();
        writer.Key("guid");
        JsonFields::WriteText(writer, message.guid);
        writer.Key("type");
        writer.Int64(message.type);
        writer.Key("expires");
        writer.Int64(message.expiresAt);
        writer.Key("id");
        writer.Int64(message.id);
        WriteData(writer, message);
        writer.Key("event_id");
        writer.Int(0);
        writer.Key("starts");
        writer.Int64(message.createdAt);
        writer.Key("read");
        writer.Bool(message.read);
        writer.EndObject();
    }
    writer.EndArray();
    writer.Key("alliance");
    writer.StartArray();
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply MarkRead(RequestContext& context)
{
    const auto id = JsonFields::Integer(context.message, "id");
    // The caller's user id goes to the store along with the message id. A missing id and a refusal
    // by the store give the same error.
    if (!id || !context.store.MarkRead(context.userId, *id)) {
        return Reply::Error(BackendErrors::MessagingInvalidMarkRead, "No such message in this inbox");
    }
    return Reply::Json("{}");
}

Reply MarkAllianceRead(RequestContext&)
{
    return Reply::Error(BackendErrors::MessagingInvalidMarkRead, "No such message in this inbox");
}

} // namespace

void InboxEndpoints::Register(EndpointTable& table)
{
    table["/inbox/get"] = Endpoint{true, GetV1};
    table["/inbox/set_message_read"] = Endpoint{true, MarkRead};
    table["/inbox/user_send_user_message"] = Endpoint{true, SendDays};
    table["/inbox/v1.1/get"] = Endpoint{true, GetV11};
    table["/inbox/v1.1/set_read/user"] = Endpoint{true, MarkRead};
    table["/inbox/v1.1/set_read/alliance"] = Endpoint{true, MarkAllianceRead};
    table["/inbox/v1.1/send_message/user"] = Endpoint{true, SendMinutes};
    // Version 1.2 answers in exactly the 1.1 format.
    table["/inbox/v1.2/get"] = Endpoint{true, GetV11};
}

} // namespace Zindle::Server
