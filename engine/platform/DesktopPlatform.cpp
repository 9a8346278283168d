/*
 * Ties the lifecycle callbacks and the per-frame polling of the platform services to one runtime
 * for as long as the object lives.
 */
#include "engine/platform/DesktopPlatform.h"

#include "engine/net/WebClient.h"
#include "engine/platform/DesktopWebView.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Reachability.h"

namespace Engine {

DesktopPlatform::DesktopPlatform(Runtime& runtime)
    : m_runtime(runtime),
      m_lifecycle(LifecycleTarget{
          [&runtime](bool paused) { runtime.NotifyPause(paused); },
          [&runtime](bool hasFocus) { runtime.NotifyFocus(hasFocus); },
          [&runtime] { runtime.NotifyQuit(); },
      })
{
    // The desktop classes listen to the reachability from the moment the bridge exists.
    NativeBridge::Current();
    m_frameStart = m_runtime.AddFrameStartHandler([this] {
        m_lifecycle.PollQuitRequest();
        Reachability::Instance().Poll();
        Net::WebClient::Instance().Poll();
        // Comes after the web client's poll, so a fetch that finished there can be reported in the
        // same frame.
        DesktopWebView::Pump();
    });
}

DesktopPlatform::~DesktopPlatform()
{
    // The handler captures this, so it must be removed before the members go.
    m_runtime.RemoveFrameStartHandler(m_frameStart);
}

} // namespace Engine
