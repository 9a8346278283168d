#pragma once
// Blobs: BlobService asks the backend for a new storage slot of a type ("/blob/get_new",
// for the cloud identity the player logged in with), lists the player's slots
// ("/blob/get") and deletes them ("/blob/delete").
//
// Every call needs an authenticated current user; without one it sends nothing, never
// calls back and answers null. Each operation completes with its result (none or false on
// failure) right before the callback runs. A slot reads only with a text "path" and a
// 32-bit "id"; a list keeps, in order, the elements that read. Registered as "Blob" "1.0".
// Main thread only.

#include "backend/services/AWSServicesService.h"
#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "core/json/JSONValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {
class UserService;
}

namespace Quendle::Corvane::Services {

struct BlobDescription {
    std::string Path;
    std::int32_t ID = 0;

    static std::optional<BlobDescription> CreateFromDataTree(const Core::JSONObject* tree);
    std::string ToString() const;
};

class BlobService : public OnlineService {
public:
    using BlobCallback = std::function<void(const std::optional<BlobDescription>&)>;
    using BlobsCallback = std::function<void(const std::optional<std::vector<BlobDescription>>&)>;
    using DeleteCallback = std::function<void(bool)>;
    using BlobOperation = std::shared_ptr<AsyncCorvaneOperation<std::optional<BlobDescription>>>;
    using BlobsOperation = std::shared_ptr<AsyncCorvaneOperation<std::optional<std::vector<BlobDescription>>>>;
    using DeleteOperation = std::shared_ptr<AsyncCorvaneOperation<bool>>;

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    BlobOperation GetNewBlob(std::string_view type, const AWSServicesService::CognitoAuthDetails& awsAuth,
                             BlobCallback callback = {});
    BlobsOperation GetBlobs(std::string_view type, BlobsCallback callback = {});
    DeleteOperation DeleteBlobs(std::string_view type, const std::optional<std::vector<std::int32_t>>& specificIds,
                                const std::optional<std::vector<std::int32_t>>& excludedIds, DeleteCallback callback = {});

private:
    bool Authenticated() const;

    std::shared_ptr<UserService> m_userService;
};

} // namespace Quendle::Corvane::Services
