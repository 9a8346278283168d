/*
 * Holds the connection that derived services send through and builds the paths they post to.
 */
#include "backend/services/OnlineService.h"

namespace Quendle::Corvane {

void OnlineService::Start(IRequestManager* requestManager, IOnlineServiceManager*)
{
    m_requestManager = requestManager;
}

std::string OnlineService::GetServiceURL(std::string_view subPart) const
{
    const std::optional<std::string> name = ServiceURLName();
    if (!name)
        return std::string(subPart);
    // A missing version leaves an empty segment: name "poll" and sub-path "all" give "/poll//all".
    return "/" + *name + "/" + ServiceVersionString().value_or("") + "/" + std::string(subPart);
}

} // namespace Quendle::Corvane
