#pragma once
// The base of a component that receives the links the application was opened with.
//
// When its object is created it asks the engine's player class for the current activity
// and registers its object's name with it ("RegisterDeepLinkReceiver"), so the activity can
// send it "OnOpenURL" messages; a platform without that registration only logs. OnOpenURL
// logs the address on the Platform category and hands a non-empty one to ProcessURL.
// Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

#include <string>

namespace Quendle::Core {

class DeepLinkReceiver : public Engine::Component {
public:
    static constexpr const char* c_playerClassName = "com.quendle.engine.Player";
    static constexpr const char* c_registerMethod = "RegisterDeepLinkReceiver";

    template <typename U>
    static void BindMembers(Engine::TypeBinder<U>& binder)
    {
        binder.Method("OnOpenURL", &DeepLinkReceiver::OnOpenURL);
    }

    void OnOpenURL(const std::string& url);

protected:
    DeepLinkReceiver() = default;

    virtual void ProcessURL(const std::string& url) = 0;
    void Awake() override;
};

} // namespace Quendle::Core
