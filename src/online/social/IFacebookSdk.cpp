/*
 * Stands in for the network by queuing closures: Init queues its success, and the calls that take
 * a result callback queue the same error through Refuse. DeliverCallbacks then runs them in the
 * order asked.
 */
#include "online/social/IFacebookSdk.h"

namespace Quendle::Social {

namespace {

constexpr const char* c_unavailable = "The social network is not available";

} // namespace

void FacebookSdk_Stub::Init(std::function<void()> onInitComplete, std::function<void(bool)>)
{
    m_due.push_back([this, onInitComplete = std::move(onInitComplete)] {
        // Set on delivery and before the callback, so code run from it already finds IsInitialized
        // true.
        m_initialised = true;
        if (onInitComplete)
            onInitComplete();
    });
}

void FacebookSdk_Stub::Refuse(FacebookResultCallback callback)
{
    // Calling an empty std::function throws, so nothing is queued for one.
    if (!callback)
        return;
    m_due.push_back([callback = std::move(callback)] {
        auto result = std::make_shared<FacebookResult>();
        result->Error = c_unavailable;
        callback(std::move(result));
    });
}

void FacebookSdk_Stub::LogInWithReadPermissions(const std::vector<std::string>&, FacebookResultCallback callback)
{
    Refuse(std::move(callback));
}

void FacebookSdk_Stub::API(const std::string&, HttpMethod, FacebookResultCallback callback, const FacebookFields&)
{
    Refuse(std::move(callback));
}

void FacebookSdk_Stub::API(const std::string&, HttpMethod, FacebookResultCallback callback, const FacebookForm&)
{
    Refuse(std::move(callback));
}

void FacebookSdk_Stub::AppRequest(const FacebookAppRequestDialog&, FacebookResultCallback callback)
{
    Refuse(std::move(callback));
}

void FacebookSdk_Stub::FeedShare(const FacebookFeedDialog&, FacebookResultCallback callback)
{
    Refuse(std::move(callback));
}

void FacebookSdk_Stub::DeliverCallbacks()
{
    std::vector<std::function<void()>> due;
    // Callbacks may ask the SDK again and so add to m_due, which would break a loop over it; the
    // swap leaves those answers for the next call.
    due.swap(m_due);
    for (auto& callback : due)
        callback();
}

} // namespace Quendle::Social
