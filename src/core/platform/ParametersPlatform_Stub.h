#pragma once
// The platform reader for platforms without the native bridge: knows only the application
// identifier and the system language, and answers "unknown" (or false, or 0) for the rest.
// Nothing in the game makes one on this build; it stands ready for such a platform. Main
// thread only.

#include "core/platform/ParametersPlatform.h"

#include <string_view>

namespace Quendle::Core::Platform {

class ParametersPlatform_Stub final : public ParametersPlatform {
public:
    // `applicationIdentifier` is the build's bundle identifier ("unknown" when empty). The
    // language is the English name of the system language ("English", "Spanish").
    explicit ParametersPlatform_Stub(std::string_view applicationIdentifier);
};

} // namespace Quendle::Core::Platform
