/*
 * Turns blob calls into backend requests and their answers into typed results. The three
 * operations share one path: check the user, build the JSON arguments, start a ServiceCall on the
 * request manager, then read the answer in a lambda that owns the caller's callback. Start has to
 * run first, because it fetches the user service that the check and the calls depend on.
 */
#include "backend/services/BlobService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"

#include <utility>

namespace Quendle::Corvane::Services {

namespace {

// Keeps the order and any duplicates: {4, 9, 4} becomes [4, 9, 4], and an empty vector becomes an
// empty array.
Core::JSONValue IdList(const std::vector<std::int32_t>& ids)
{
    Core::JSONArray list;
    for (const std::int32_t id : ids)
        list.emplace_back(id);
    return Core::JSONValue(std::move(list));
}

} // namespace

// Accepts null so that callers can pass a pointer to an optional object straight in; null reads as
// no blob, just like a missing field.
std::optional<BlobDescription> BlobDescription::CreateFromDataTree(const Core::JSONObject* tree)
{
    if (tree == nullptr)
        return std::nullopt;
    const auto path = AnswerReader::Text(*tree, "path");
    const auto id = AnswerReader::Integer<std::int32_t>(*tree, "id");
    if (!path || !id)
        return std::nullopt;
    return BlobDescription{*path, *id};
}

std::string BlobDescription::ToString() const
{
    return "[BlobDescription: Path=" + Path + ", ID=" + std::to_string(ID) + "]";
}

// With a null service manager the user service stays null, so Authenticated answers false and the
// operations return null.
void BlobService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
}

// The null test comes first, so this is also what lets the operations dereference m_userService
// once it has answered true.
bool BlobService::Authenticated() const
{
    return m_userService && m_userService->IsCurrentUserAuthenticated();
}

BlobService::BlobOperation BlobService::GetNewBlob(std::string_view type,
                                                   const AWSServicesService::CognitoAuthDetails& awsAuth,
                                                   BlobCallback callback)
{
    if (!Authenticated())
        return nullptr;
    Core::JSONObject arguments;
    arguments.Set("type", Core::JSONValue(type));
    arguments.Set("aws_identity", Core::JSONValue(awsAuth.IdentityID));
    const ServiceCall call{"/blob/get_new", m_userService->CurrentUser(), true, true, std::move(arguments)};
    return call.Start<std::optional<BlobDescription>>(
        m_requestManager, [callback = std::move(callback)](Request& done, const BlobOperation& operation) {
            std::optional<BlobDescription> blob;
            // A successful request can still give no blob, when it has no response data or the
            // data lacks a readable path or id.
            if (RequestSucceeded(done))
                blob = BlobDescription::CreateFromDataTree(done.ResponseData() ? &*done.ResponseData() : nullptr);
            if (operation != nullptr)
                operation->Complete(blob);
            if (callback)
                callback(blob);
        });
}

BlobService::BlobsOperation BlobService::GetBlobs(std::string_view type, BlobsCallback callback)
{
    if (!Authenticated())
        return nullptr;
    Core::JSONObject arguments;
    // An empty type leaves the key out of the arguments, whereas GetNewBlob and DeleteBlobs send
    // "type" even when it is empty.
    if (!type.empty())
        arguments.Set("type", Core::JSONValue(type));
    const ServiceCall call{"/blob/get", m_userService->CurrentUser(), true, true, std::move(arguments)};
    return call.Start<std::optional<std::vector<BlobDescription>>>(
        m_requestManager, [callback = std::move(callback)](Request& done, const BlobsOperation& operation) {
            std::optional<std::vector<BlobDescription>> blobs;
            const Core::JSONArray* list =
                RequestSucceeded(done) && done.ResponseData() ? AnswerReader::Array(*done.ResponseData(), "blobs") : nullptr;
            if (list != nullptr) {
                // Set only once the array is found, so callers can tell an empty list (the backend
                // listed nothing readable) from none (the request failed or had no "blobs" array).
                blobs.emplace();
                for (const Core::JSONValue& element : *list) {
                    // An unreadable element is skipped without failing the rest: of three elements
                    // where the second has no id, the first and third are returned.
                    if (auto blob = BlobDescription::CreateFromDataTree(element.AsObject()))
                        blobs->push_back(std::move(*blob));
                }
            }
            if (operation != nullptr)
                operation->Complete(blobs);
            if (callback)
                callback(blobs);
        });
}

BlobService::DeleteOperation BlobService::DeleteBlobs(std::string_view type,
                                                      const std::optional<std::vector<std::int32_t>>& specificIds,
                                                      const std::optional<std::vector<std::int32_t>>& excludedIds,
                                                      DeleteCallback callback)
{
    if (!Authenticated())
        return nullptr;
    Core::JSONObject arguments;
    arguments.Set("type", Core::JSONValue(type));
    // An absent list sends no key, but a present, empty one sends an empty array, so the two are
    // different requests. Both lists may be sent together.
    if (specificIds)
        arguments.Set("ids", IdList(*specificIds));
    if (excludedIds)
        arguments.Set("excluded_ids", IdList(*excludedIds));
    const ServiceCall call{"/blob/delete", m_userService->CurrentUser(), true, true, std::move(arguments)};
    return call.Start<bool>(m_requestManager, [callback = std::move(callback)](Request& done, const DeleteOperation& operation) {
        // The result is the request's success alone; the response data is not read, so it doesn't
        // tell which blobs were deleted.
        const bool success = RequestSucceeded(done);
        if (operation != nullptr)
            operation->Complete(success);
        if (callback)
            callback(success);
    });
}

} // namespace Quendle::Corvane::Services
