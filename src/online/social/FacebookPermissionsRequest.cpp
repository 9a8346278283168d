/*
 * Chains two SDK calls, a login and then a read of what was granted, and completes the request
 * with the answer that ends the chain. Each step looks the request up again through a weak
 * pointer, so one let go in between stops the chain.
 */
#include "online/social/FacebookPermissionsRequest.h"

#include "online/social/FacebookHelpers.h"
#include "online/social/FacebookManager.h"

namespace Quendle::Social {

FacebookPermissionsRequest::FacebookPermissionsRequest(std::string permissions, Callback onComplete)
    : FacebookRequest(RequestType::Permissions, std::move(onComplete)), m_permissionsRequested(std::move(permissions))
{
}

void FacebookPermissionsRequest::Begin(FacebookManager& manager)
{
    FacebookRequest::Begin(manager);
    std::weak_ptr<FacebookRequest> self = weak_from_this();
    IFacebookSdk& sdk = manager.Sdk();
    // The SDK outlives its answers: the manager holds it for the whole run.
    sdk.LogInWithReadPermissions(
        FacebookHelpers::SplitPermissions(m_permissionsRequested), [self, &sdk](std::shared_ptr<const FacebookResult> result) {
            const std::shared_ptr<FacebookRequest> request = self.lock();
            if (!request)
                return;
            // Only a missing answer or an error text ends the request here; a cancelled login
            // without error text still goes on to the read, whose answer then becomes the result.
            if (!result || result->HasError()) {
                request->Complete(std::move(result));
                return;
            }
            sdk.API("/me/permissions", HttpMethod::GET,
                    [self](std::shared_ptr<const FacebookResult> read) {
                        if (const std::shared_ptr<FacebookRequest> live = self.lock())
                            live->Complete(std::move(read));
                    },
                    FacebookFields{});
        });
}

} // namespace Quendle::Social
