#pragma once
// The native side of a web view: shown, hidden, pointed at an address, and disposed when
// its owner is done. Main thread only.

#include <string>

namespace Quendle::Core::Platform {

class IWebViewPlatform {
public:
    virtual ~IWebViewPlatform() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    // An absolute address.
    virtual void Load(const std::string& url) = 0;
    virtual void ScrollEnabled(bool enabled) = 0;
    virtual void Dispose() = 0;
};

} // namespace Quendle::Core::Platform
