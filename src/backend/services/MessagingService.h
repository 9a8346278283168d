/*
 * Gives game code three versions of an inbox with the same pattern: Start finds the services
 * needed, RefreshMessages fetches and fills the lists, and the accessors hand those lists out by
 * reference. Requests are asynchronous, so results arrive through the returned operation and the
 * optional callback. The 1.0 and 1.1 classes are also the mark-read targets of the messages they
 * create, while the 1.2 class gives its messages the 1.1 service instead. Each class owns a small
 * token by which a late answer can tell that its service has been destroyed.
 */
#pragma once
// The three inbox services. The 1.0 service ("Messaging" "1.0", fixed paths) fetches one
// list, marks user messages read and sends a message to another player, optionally with a
// push notification; the 1.1 service ("Messaging" "1.1", "/inbox/v1.1/...") keeps app,
// user and alliance lists and sends with the expiry in minutes; the 1.2 service
// ("Messaging" "1.2") fetches under "/inbox/v1.2/get" and leaves marking and sending to
// the 1.1 service, which must be registered too.
//
// Every call runs under the current user's session. A fetch replaces the lists only when
// it succeeds. "push_notification" is sent only when both its title and its text are not
// empty, its "deeplink" only when not empty. Marking read refuses (answers null, sends
// nothing, never calls back) messages the service cannot mark. Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/Message.h"
#include "backend/services/OnlineService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

// A forward declaration is enough here because the header only holds shared pointers to it; code
// that calls it needs the full type.
class UserService;

using MessageList = std::vector<std::shared_ptr<Message>>;
using RefreshCallback = std::function<void(bool)>;
using SendCallback = std::function<void(bool, std::int64_t)>;

namespace Services::Deprecated::V1 {

// Implements IMessageMarkReadService so that it can pass itself to its messages. They keep a plain
// pointer to it, so the service has to outlive any marking done through them.
class MessagingService : public OnlineService, public IMessageMarkReadService {
public:
    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    // A reference to the live list, which a successful refresh clears and refills; iterators into
    // it do not survive that, while a copied shared pointer keeps its message.
    const MessageList& Messages() const { return m_messages; }

    std::shared_ptr<AsyncCorvaneOperation<bool>> RefreshMessages(RefreshCallback callback = {});
    std::shared_ptr<AsyncCorvaneOperation<bool>> MarkMessageRead(const Message& message, MarkReadCallback callback) override;
    // The expiry is counted in days here and in minutes in the later services, though the
    // parameter types are the same, so the compiler will not notice a mix-up.
    std::shared_ptr<AsyncCorvaneOperation<bool>> SendUserMessage(std::int64_t destinationUserId,
                                                                 std::optional<Core::JSONValue> content,
                                                                 std::int32_t messageType, std::int32_t expiryDays,
                                                                 SendCallback callback = {});
    std::shared_ptr<AsyncCorvaneOperation<bool>> SendUserMessageWithPush(
        std::int64_t destinationUserId, std::optional<Core::JSONValue> content, std::int32_t messageType,
        std::int32_t expiryDays, std::string_view pushTitle, std::string_view pushMessage, std::string_view pushDeeplink,
        SendCallback callback = {});

private:
    std::shared_ptr<UserService> m_userService;
    MessageList m_messages;
    // Handlers hold this weakly. It is never shared out as an owner, so it expires with the
    // service.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace Services::Deprecated::V1

namespace Services::Deprecated::V1_1 {

class MessagingService : public OnlineService, public IMessageMarkReadService {
public:
    // Name and version are the parts of the service's base path, from which GetServiceURL makes
    // addresses such as "/inbox/v1.1/get".
    std::optional<std::string> ServiceURLName() const override { return "inbox"; }
    std::optional<std::string> ServiceVersionString() const override { return "v1.1"; }
    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    // Holds the same message objects as the three lists below, in the order app, user, alliance.
    const MessageList& AllMessages() const { return m_messages; }
    const MessageList& AppMessages() const { return m_appMessages; }
    const MessageList& UserMessages() const { return m_userMessages; }
    const MessageList& AllianceMessages() const { return m_allianceMessages; }

    std::shared_ptr<AsyncCorvaneOperation<bool>> RefreshMessages(RefreshCallback callback = {});
    // Accepts user and alliance messages; an app message gives null.
    std::shared_ptr<AsyncCorvaneOperation<bool>> MarkMessageRead(const Message& message, MarkReadCallback callback) override;
    std::shared_ptr<AsyncCorvaneOperation<bool>> SendUserMessage(std::int64_t destinationUserId,
                                                                 std::optional<Core::JSONValue> content,
                                                                 std::int32_t messageType, std::int32_t expiryMinutes,
                                                                 SendCallback callback = {});
    std::shared_ptr<AsyncCorvaneOperation<bool>> SendUserMessageWithPush(
        std::int64_t destinationUserId, std::optional<Core::JSONValue> content, std::int32_t messageType,
        std::int32_t expiryMinutes, std::string_view pushTitle, std::string_view pushMessage,
        std::string_view pushDeeplink, SendCallback callback = {});

private:
    std::shared_ptr<UserService> m_userService;
    // The first list is the combination of the other three, so they have to be changed together.
    MessageList m_messages, m_appMessages, m_userMessages, m_allianceMessages;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace Services::Deprecated::V1_1

// Does not implement IMessageMarkReadService itself: its messages are bound to the 1.1 service,
// and its own marking and sending calls forward there.
class MessagingService : public OnlineService {
public:
    static const std::map<MessageRecipientType, std::string_view>& RECIPIENT_TYPE();

    std::optional<std::string> ServiceURLName() const override { return "inbox"; }
    std::optional<std::string> ServiceVersionString() const override { return "v1.2"; }
    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    // Null before Start, and afterwards too if no 1.1 service was registered when Start ran.
    const std::shared_ptr<Services::Deprecated::V1_1::MessagingService>& MessageMarkReadService() const
    {
        return m_markReadService;
    }
    const MessageList& AllMessages() const { return m_allMessages; }
    // Not const, since operator[] on the map needs write access. Adding or removing entries
    // through this reference does not change AllMessages(), which is a separate list of the same
    // objects.
    MessageList& AppMessages() { return m_messages[MessageRecipientType::App]; }
    MessageList& UserMessages() { return m_messages[MessageRecipientType::User]; }
    MessageList& AllianceMessages() { return m_messages[MessageRecipientType::Alliance]; }

    std::shared_ptr<AsyncCorvaneOperation<bool>> RefreshMessages(RefreshCallback callback = {},
                                                                 std::optional<std::string> platform = std::nullopt);
    std::shared_ptr<AsyncCorvaneOperation<bool>> MarkMessageRead(const Message& message,
                                                                 IMessageMarkReadService::MarkReadCallback callback);
    // Answers null without calling back when there is no 1.1 service, so a caller should not wait
    // for the callback before checking the result.
    std::shared_ptr<AsyncCorvaneOperation<bool>> SendUserMessage(std::int64_t destinationUserId,
                                                                 std::optional<Core::JSONValue> content,
                                                                 std::int32_t messageType, std::int32_t expiryMinutes,
                                                                 SendCallback callback = {});
    std::shared_ptr<AsyncCorvaneOperation<bool>> SendUserMessageWithPush(
        std::int64_t destinationUserId, std::optional<Core::JSONValue> content, std::int32_t messageType,
        std::int32_t expiryMinutes, std::string_view pushTitle, std::string_view pushMessage,
        std::string_view pushDeeplink, SendCallback callback = {});

private:
    // Shared ownership keeps the 1.1 service alive as long as this one holds it, which the plain
    // pointers inside the fetched messages rely on.
    std::shared_ptr<Services::Deprecated::V1_1::MessagingService> m_markReadService;
    std::shared_ptr<UserService> m_userService;
    MessageList m_allMessages;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    // The three keys exist from the start and a refresh never erases them, so the accessors find
    // an entry even before the first fetch.
    std::map<MessageRecipientType, MessageList> m_messages{
        {MessageRecipientType::App, {}}, {MessageRecipientType::User, {}}, {MessageRecipientType::Alliance, {}}};
};

} // namespace Quendle::Corvane
