#pragma once
// The version and build number this build of the core was compiled with, from the build
// system. The authored ProjectConfig carries the same values for the running application;
// these let start-up code and checks compare the two. Any thread.

#include <string_view>

namespace Quendle::Core {

class BuildIdentity {
public:
    static std::string_view Version();
    static std::string_view BuildNumber();
};

} // namespace Quendle::Core
