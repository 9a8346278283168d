#pragma once
// A request for more read permissions: Begin logs in with the permissions (the text's
// comma-separated names, each handed to the SDK on its own); an answer with an error text
// completes the request, otherwise a graph read of "/me/permissions" does. Main thread only.

#include "online/social/FacebookRequest.h"

#include <string>

namespace Quendle::Social {

class FacebookPermissionsRequest final : public FacebookRequest {
public:
    FacebookPermissionsRequest(std::string permissions, Callback onComplete);

    void Begin(FacebookManager& manager) override;

    const std::string& PermissionsRequested() const { return m_permissionsRequested; }

private:
    std::string m_permissionsRequested;
};

} // namespace Quendle::Social
