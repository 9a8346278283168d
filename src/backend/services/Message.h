#pragma once
// One inbox message and its two readers: the one of the 1.0 inbox and the one of the 1.1
// and 1.2 inboxes.
//
// The 1.0 reader needs "guid" (text) and "type" (integer); a positive "msg_id" marks a
// message to this user. The later reader needs the same two, takes the recipient from the
// list it came from, never takes the read state from the answer, and fails as a whole
// (logged at Warning) when "localisation" holds an element that is not an object. Text and
// data in a message come from operators or other players: callers show them as plain
// text. Marking read goes through the service the message came from and sets IsRead at
// once. A message is shared by its service's lists and their readers. Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/PayloadDescription.h"
#include "core/json/JSONValue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Corvane {

class Message;

namespace MessageTypes {
inline constexpr std::int32_t MessageTypeBackground = 0;
inline constexpr std::int32_t MessageTypeInbox = 1;
inline constexpr std::int32_t MessageTypePopup = 2;
inline constexpr std::int32_t MessageTypeFullScreen = 3;
inline constexpr std::int32_t MessageTypeCustom = 100;
} // namespace MessageTypes

enum class MessageRecipientType { App = 0, User = 1, Alliance = 2 };

class IMessageMarkReadService {
public:
    using MarkReadCallback = std::function<void(bool success, std::int32_t messageId, MessageRecipientType)>;

    virtual ~IMessageMarkReadService() = default;
    virtual std::shared_ptr<AsyncCorvaneOperation<bool>> MarkMessageRead(const Message& message, MarkReadCallback callback) = 0;
};

class Message {
public:
    using TimePoint = std::chrono::sys_seconds;
    using Localisation = std::vector<std::map<std::string, std::optional<std::string>>>;

    static std::shared_ptr<Message> CreateFromDataTree(IMessageMarkReadService* markReadService, const Core::JSONObject& tree);
    static std::shared_ptr<Message> CreateFromDataTree(IMessageMarkReadService* markReadService, const Core::JSONObject& tree,
                                                       MessageRecipientType recipientType, std::int64_t recipientId);
    static TimePoint TimestampToDatetime(std::int64_t seconds);

    std::shared_ptr<AsyncCorvaneOperation<bool>> MarkMessageRead(std::function<void(bool, std::int32_t)> callback);
    std::shared_ptr<AsyncCorvaneOperation<bool>> MarkMessageRead(IMessageMarkReadService::MarkReadCallback callback);

    bool IsUserMessage() const { return RecipientType == MessageRecipientType::User; }
    bool LinkedToEvent() const { return EventID > 0; }
    std::int32_t UserMessageID() const { return TypedMessageID; }
    std::string ToString() const;

    std::string GUID;
    std::int32_t TypedMessageID = -1;
    std::int32_t Type = 0;
    std::int64_t ExpiryTime = 0;
    std::optional<PayloadDescription> Payload;
    std::optional<Core::JSONValue> Data;
    bool IsRead = false;
    MessageRecipientType RecipientType = MessageRecipientType::App;
    std::int32_t EventID = 0;
    std::int64_t RecipientID = 0;
    TimePoint ExpireAt = TimestampToDatetime(0);
    std::int64_t StartingTime = 0;
    TimePoint StartAt = TimestampToDatetime(0);
    Localisation m_localisation;

private:
    // The steps of the later reader; each answers false with the reason in `failure`.
    bool Initialise(IMessageMarkReadService* markReadService, const Core::JSONObject& tree,
                    MessageRecipientType recipientType, std::int64_t recipientId, std::string& failure);
    bool SetLocalisation(const Core::JSONObject& tree, std::string& failure);

    IMessageMarkReadService* m_markReadService = nullptr;
};

} // namespace Quendle::Corvane
