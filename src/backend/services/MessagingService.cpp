/*
 * Turns inbox actions into server requests along one common path: a ServiceCall is built from a
 * URL, the current user and JSON arguments, started on the request manager, and its handler works
 * out success, completes the operation and then runs the caller's callback. Start has to run
 * first, since it looks up the user service from which later calls take their user. Fetch handlers
 * write to the service's lists and so first check that the service still exists; send and
 * mark-read handlers hold no service and need no such check. In the 1.2 service, marking and
 * sending are forwarded to the 1.1 service.
 */
#include "backend/services/MessagingService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"
#include "backend/transport/CoreObjectManager.h"

#include <utility>

namespace Quendle::Corvane {

namespace {

// Gives null when there is no service manager, so Start can store the result unchecked; the
// helpers that use it later test for null themselves.
std::shared_ptr<UserService> FindUserService(IOnlineServiceManager* services)
{
    return services != nullptr ? services->GetService<UserService>() : nullptr;
}

// Looked up anew for each request, so a call runs as whoever is the user at that moment. Null
// means there is no user service, or the user service has no current user.
std::shared_ptr<const User> CurrentUser(const std::shared_ptr<UserService>& users)
{
    return users ? users->CurrentUser() : nullptr;
}

// Builds the body shared by the 1.0 and 1.1 sends. Only the expiry key differs: the caller passes
// "expiry_days" or "expiry_mins", and the number goes out under that key without conversion, so
// key and unit have to be chosen together.
Core::JSONObject SendArguments(std::int64_t destinationUserId, std::optional<Core::JSONValue> content,
                               std::int32_t messageType, std::string_view expiryKey, std::int32_t expiry,
                               std::string_view pushTitle, std::string_view pushMessage, std::string_view pushDeeplink)
{
    Core::JSONObject arguments;
    // The "content" key is set in either case; a missing content becomes a default-constructed
    // JSONValue rather than an absent key.
    arguments.Set("content", content ? std::move(*content) : Core::JSONValue());
    arguments.Set("type", Core::JSONValue(messageType));
    arguments.Set("user_id", Core::JSONValue(destinationUserId));
    arguments.Set(std::string(expiryKey), Core::JSONValue(expiry));
    // Title and text go together. With the title "Hello" and an empty text no push object is made,
    // and a deeplink given with them is dropped too, since it is only looked at inside this block.
    if (!pushTitle.empty() && !pushMessage.empty()) {
        Core::JSONObject push;
        push.Set("title", Core::JSONValue(pushTitle));
        push.Set("message", Core::JSONValue(pushMessage));
        if (!pushDeeplink.empty())
            push.Set("deeplink", Core::JSONValue(pushDeeplink));
        // The push object is moved in, so its optional deeplink has to be set before this step.
        arguments.Set("push_notification", Core::JSONValue(std::move(push)));
    }
    return arguments;
}

// Posts one send request. The outcome is only success or failure, and the callback gets the
// recipient's id back so that one callback can serve several sends.
std::shared_ptr<AsyncCorvaneOperation<bool>> SendMessage(IRequestManager* connection, std::string url,
                                                         std::shared_ptr<const User> user, Core::JSONObject arguments,
                                                         std::int64_t destinationUserId, SendCallback callback)
{
    const ServiceCall call{std::move(url), std::move(user), true, true, std::move(arguments)};
    // The handler captures the id and the callback by value and no service, so it can still report
    // after the service that started it is gone.
    return call.Start<bool>(connection, [destinationUserId, callback = std::move(callback)](
                                            Request& done, const std::shared_ptr<AsyncCorvaneOperation<bool>>& operation) {
        const bool success = RequestSucceeded(done);
        // The operation is completed before the callback runs, so a callback that looks at the
        // operation finds it finished. Either one may be absent, and both are tested separately.
        if (operation != nullptr)
            operation->Complete(success);
        if (callback)
            callback(success, destinationUserId);
    });
}

// Asks the server to mark one message read. Which recipient types are allowed is decided by the
// calling service, not here. The message is const, so this leaves its IsRead as it was.
std::shared_ptr<AsyncCorvaneOperation<bool>> SendMarkRead(IRequestManager* connection, std::string url,
                                                          std::shared_ptr<const User> user, const Message& message,
                                                          IMessageMarkReadService::MarkReadCallback callback)
{
    Core::JSONObject arguments;
    arguments.Set("id", Core::JSONValue(message.TypedMessageID));
    const ServiceCall call{std::move(url), std::move(user), true, true, std::move(arguments)};
    // Id and type are copied out of the message now, because the answer comes later and the
    // reference may no longer be valid by then.
    return call.Start<bool>(connection, [id = message.TypedMessageID, type = message.RecipientType,
                                         callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<bool>>& operation) {
        const bool success = RequestSucceeded(done);
        if (operation != nullptr)
            operation->Complete(success);
        if (callback)
            callback(success, id, type);
    });
}

// The app, user and alliance lists of a 1.1 or 1.2 answer, in that order.
template <typename Sink>
void ReadRecipientLists(const Core::JSONObject& answer, IMessageMarkReadService* markRead, std::int64_t userId, Sink sink)
{
    // The order of this table fixes the order in which the sink is called, and so the order of the
    // combined lists built by the 1.1 and 1.2 services. The keys are the names in the answer.
    static constexpr std::pair<std::string_view, MessageRecipientType> c_lists[] = {
        {"app", MessageRecipientType::App}, {"user", MessageRecipientType::User}, {"alliance", MessageRecipientType::Alliance}};
    for (const auto& [key, type] : c_lists) {
        const Core::JSONArray* list = AnswerReader::Array(answer, key);
        // A list that cannot be read is skipped without calling the sink, so the caller has to
        // empty its own lists beforehand or old messages of that type would remain.
        if (list == nullptr)
            continue;
        MessageList parsed;
        for (const Core::JSONValue& element : *list) {
            const Core::JSONObject* tree = element.AsObject();
            // An element that is not an object costs only itself; the rest of the list is still
            // read.
            if (tree == nullptr)
                continue;
            // The recipient id is known only for the user list; app and alliance messages get 0. A
            // message the reader rejects comes back null and is left out, so with three elements
            // of which one is rejected the sink gets two messages.
            if (auto message = Message::CreateFromDataTree(markRead, *tree, type, type == MessageRecipientType::User ? userId : 0))
                parsed.push_back(std::move(message));
        }
        // Also called with an empty list when the array was there but yielded no message.
        sink(type, std::move(parsed));
    }
}

// Gives 0 when there is no user service or no current user, the same value ReadRecipientLists
// gives to messages that are not for a user.
std::int64_t CurrentUserId(const std::shared_ptr<UserService>& users)
{
    return users && users->CurrentUser() ? users->CurrentUser()->CorvaneID : 0;
}

} // namespace

namespace Services::Deprecated::V1 {

void MessagingService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    // The base class is started first with the same managers; the requests below go out through
    // its m_requestManager. The user service is looked up once here, so one registered later is
    // not noticed until Start runs again.
    OnlineService::Start(requestManager, serviceManager);
    m_userService = FindUserService(serviceManager);
}

// Fetches the single 1.0 list with the two-argument message reader, which takes recipient and read
// state from each message itself instead of from the list it came in.
std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::RefreshMessages(RefreshCallback callback)
{
    const ServiceCall call{"/inbox/get", CurrentUser(m_userService), true, true, {}};
    // The handler holds only a weak pointer to m_alive, so a pending request does not keep the
    // service alive but can tell when it has gone.
    return call.Start<bool>(m_requestManager,
                            [this, alive = std::weak_ptr<char>(m_alive), callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<bool>>& operation) {
            // This has to come before any member is used, because `this` dangles once the service
            // is destroyed. In that case neither the operation nor the callback is told of the
            // answer.
            if (alive.expired())
                return;
                                const bool success = RequestSucceeded(done);
                                if (success) {
                                    // Cleared only after success, so a failed fetch keeps the old
                                    // messages. A successful answer without a readable "messages"
                                    // array leaves the list empty.
                                    m_messages.clear();
                                    const Core::JSONArray* list =
                                        done.ResponseData() ? AnswerReader::Array(*done.ResponseData(), "messages") : nullptr;
                                    // The two branches differ in value category, so the
                                    // conditional yields a temporary copy of the array, which the
                                    // range-for keeps alive for the whole loop. A missing list
                                    // becomes an empty loop.
                                    for (const Core::JSONValue& element : list != nullptr ? *list : Core::JSONArray()) {
                                        const Core::JSONObject* tree = element.AsObject();
                                        if (tree == nullptr)
                                            continue;
                                        // The message gets this service as its mark-read target,
                                        // so marking it later comes back to MarkMessageRead below.
                                        if (auto message = Message::CreateFromDataTree(this, *tree))
                                            m_messages.push_back(std::move(message));
                                    }
                                }
                                if (operation != nullptr)
                                    operation->Complete(success);
                                // Runs after the list is refilled, so the callback can read the
                                // new messages through Messages().
                                if (callback)
                                    callback(success);
                            });
}

std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::MarkMessageRead(const Message& message,
                                                                               MarkReadCallback callback)
{
    if (!message.IsUserMessage())
        return nullptr;
    // The guard above makes the type User, which is what the wrapper reports. The wrapper is
    // itself never an empty function, so SendMarkRead's test cannot catch a missing callback and
    // the wrapper has to test for one.
    return SendMarkRead(m_requestManager, "/inbox/set_message_read", CurrentUser(m_userService), message,
                        [callback = std::move(callback)](bool success, std::int32_t id, MessageRecipientType) {
                            if (callback)
                                callback(success, id, MessageRecipientType::User);
                        });
}

std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::SendUserMessage(std::int64_t destinationUserId,
                                                                               std::optional<Core::JSONValue> content,
                                                                               std::int32_t messageType,
                                                                               std::int32_t expiryDays, SendCallback callback)
{
    // Goes through the push variant so that the path, the arguments and the expiry key are kept in
    // one place.
    return SendUserMessageWithPush(destinationUserId, std::move(content), messageType, expiryDays, "", "", "",
                                   std::move(callback));
}

std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::SendUserMessageWithPush(
    std::int64_t destinationUserId, std::optional<Core::JSONValue> content, std::int32_t messageType,
    std::int32_t expiryDays, std::string_view pushTitle, std::string_view pushMessage, std::string_view pushDeeplink,
    SendCallback callback)
{
    return SendMessage(m_requestManager, "/inbox/user_send_user_message", CurrentUser(m_userService),
                       SendArguments(destinationUserId, std::move(content), messageType, "expiry_days", expiryDays,
                                     pushTitle, pushMessage, pushDeeplink),
                       destinationUserId, std::move(callback));
}

} // namespace Services::Deprecated::V1

namespace Services::Deprecated::V1_1 {

void MessagingService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_userService = FindUserService(serviceManager);
}

// Fetches the app, user and alliance lists in one request and also builds a combined list from
// them.
std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::RefreshMessages(RefreshCallback callback)
{
    const ServiceCall call{GetServiceURL("get"), CurrentUser(m_userService), true, true, {}};
    return call.Start<bool>(
        m_requestManager, [this, alive = std::weak_ptr<char>(m_alive), callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<bool>>& operation) {
            if (alive.expired())
                return;
            const bool success = RequestSucceeded(done);
            if (success) {
                // All four lists are emptied together, since ReadRecipientLists does not report a
                // type missing from the answer and the combined list has to match the other three.
                m_messages.clear();
                m_appMessages.clear();
                m_userMessages.clear();
                m_allianceMessages.clear();
                if (done.ResponseData()) {
                    ReadRecipientLists(*done.ResponseData(), this, CurrentUserId(m_userService),
                                       [this](MessageRecipientType type, MessageList parsed) {
                                           // Types other than App and User fall through to the
                                           // alliance list, so a new recipient type would need its
                                           // own branch here.
                                           MessageList& target = type == MessageRecipientType::App    ? m_appMessages
                                                                 : type == MessageRecipientType::User ? m_userMessages
                                                                                                      : m_allianceMessages;
                                           target = std::move(parsed);
                                           // Copies shared pointers, so both lists hold the same
                                           // Message objects and a read mark shows in both. With
                                           // two app messages, one user message and no alliance
                                           // list, m_messages ends with three entries, app first,
                                           // and m_allianceMessages stays empty.
                                           m_messages.insert(m_messages.end(), target.begin(), target.end());
                                       });
                }
            }
            if (operation != nullptr)
                operation->Complete(success);
            if (callback)
                callback(success);
        });
}

std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::MarkMessageRead(const Message& message,
                                                                               MarkReadCallback callback)
{
    // App messages are refused before a request is built; user and alliance messages each have
    // their own path below.
    if (message.RecipientType == MessageRecipientType::App)
        return nullptr;
    const char* path = message.RecipientType == MessageRecipientType::User ? "set_read/user" : "set_read/alliance";
    return SendMarkRead(m_requestManager, GetServiceURL(path), CurrentUser(m_userService), message, std::move(callback));
}

std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::SendUserMessage(std::int64_t destinationUserId,
                                                                               std::optional<Core::JSONValue> content,
                                                                               std::int32_t messageType,
                                                                               std::int32_t expiryMinutes,
                                                                               SendCallback callback)
{
    return SendUserMessageWithPush(destinationUserId, std::move(content), messageType, expiryMinutes, "", "", "",
                                   std::move(callback));
}

// Unlike the 1.0 call, the expiry is in minutes: a message that was given 7 days there needs 7 *
// 24 * 60 = 10080 here.
std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::SendUserMessageWithPush(
    std::int64_t destinationUserId, std::optional<Core::JSONValue> content, std::int32_t messageType,
    std::int32_t expiryMinutes, std::string_view pushTitle, std::string_view pushMessage,
    std::string_view pushDeeplink, SendCallback callback)
{
    return SendMessage(m_requestManager, GetServiceURL("send_message/user"), CurrentUser(m_userService),
                       SendArguments(destinationUserId, std::move(content), messageType, "expiry_mins", expiryMinutes,
                                     pushTitle, pushMessage, pushDeeplink),
                       destinationUserId, std::move(callback));
}

} // namespace Services::Deprecated::V1_1

// Built on the first call and shared afterwards, so the returned reference stays valid. The names
// match the list keys in ReadRecipientLists, which has its own table, so a change to one has to be
// made in the other.
const std::map<MessageRecipientType, std::string_view>& MessagingService::RECIPIENT_TYPE()
{
    static const std::map<MessageRecipientType, std::string_view> s_names{
        {MessageRecipientType::App, "app"}, {MessageRecipientType::User, "user"}, {MessageRecipientType::Alliance, "alliance"}};
    return s_names;
}

void MessagingService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_userService = FindUserService(serviceManager);
    // The 1.1 service is taken from the global service manager, not from the argument. It has to
    // be registered there before this runs; otherwise the pointer stays null and marking and
    // sending answer null.
    const IOnlineServiceManager* registry = CoreObjectManager::ServiceManager();
    m_markReadService = registry != nullptr ? registry->GetService<Services::Deprecated::V1_1::MessagingService>() : nullptr;
}

std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::RefreshMessages(RefreshCallback callback,
                                                                               std::optional<std::string> platform)
{
    Core::JSONObject arguments;
    // The key is left out only when no platform is given; an engaged but empty string is still
    // sent.
    if (platform)
        arguments.Set("platform", Core::JSONValue(*platform));
    const ServiceCall call{GetServiceURL("get"), CurrentUser(m_userService), true, true, std::move(arguments)};
    return call.Start<bool>(
        m_requestManager, [this, alive = std::weak_ptr<char>(m_alive), callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<bool>>& operation) {
            if (alive.expired())
                return;
            const bool success = RequestSucceeded(done);
            if (success) {
                m_allMessages.clear();
                // The entries are emptied rather than erased, so references handed out by
                // AppMessages() and its siblings keep pointing at live lists.
                for (auto& entry : m_messages)
                    entry.second.clear();
                if (done.ResponseData()) {
                    // The messages get the 1.1 service, not this one, as their mark-read target,
                    // and that pointer is null when the 1.1 service was not found.
                    ReadRecipientLists(*done.ResponseData(), m_markReadService.get(), CurrentUserId(m_userService),
                                       [this](MessageRecipientType type, MessageList parsed) {
                                           // Stored first and then copied from the map into the
                                           // combined list, because `parsed` is empty or
                                           // unspecified after the move. Both lists share the same
                                           // Message objects.
                                           m_messages[type] = std::move(parsed);
                                           m_allMessages.insert(m_allMessages.end(), m_messages[type].begin(),
                                                                m_messages[type].end());
                                       });
                }
            }
            if (operation != nullptr)
                operation->Complete(success);
            if (callback)
                callback(success);
        });
}

std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::MarkMessageRead(const Message& message,
                                                                               IMessageMarkReadService::MarkReadCallback callback)
{
    // The 1.1 service applies its own rule, so app messages are refused here as well. Without that
    // service the callback is dropped and null is returned.
    return m_markReadService ? m_markReadService->MarkMessageRead(message, std::move(callback)) : nullptr;
}

std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::SendUserMessage(std::int64_t destinationUserId,
                                                                               std::optional<Core::JSONValue> content,
                                                                               std::int32_t messageType,
                                                                               std::int32_t expiryMinutes, SendCallback callback)
{
    // The request goes out with the 1.1 service's URL, request manager and user service, not with
    // those of this object.
    return m_markReadService ? m_markReadService->SendUserMessage(destinationUserId, std::move(content), messageType,
                                                                  expiryMinutes, std::move(callback))
                             : nullptr;
}

std::shared_ptr<AsyncCorvaneOperation<bool>> MessagingService::SendUserMessageWithPush(
    std::int64_t destinationUserId, std::optional<Core::JSONValue> content, std::int32_t messageType,
    std::int32_t expiryMinutes, std::string_view pushTitle, std::string_view pushMessage,
    std::string_view pushDeeplink, SendCallback callback)
{
    return m_markReadService ? m_markReadService->SendUserMessageWithPush(destinationUserId, std::move(content),
                                                                          messageType, expiryMinutes, pushTitle,
                                                                          pushMessage, pushDeeplink, std::move(callback))
                             : nullptr;
}

} // namespace Quendle::Corvane
