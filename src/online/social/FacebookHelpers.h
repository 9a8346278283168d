#pragma once
// Readers of the social network's answers.
//
// GetMemberFromSubTree walks `keys` down `object`: for each key but the last, a present
// key's value becomes the current object (a value that is not an object ends the walk with
// none), a missing key leaves the walk where it is; the last key is then looked up. So
// {"data":{"url":"x"}} with ["picture","data","url"] gives "x".
// ParsePermissions reads {"data":[{"permission","status"}...]}: false unless "data" is a
// list whose first element is an object holding both members; otherwise every element with
// text "permission" and "status" adds the permission to the granted list ("granted") or the
// declined list ("declined"), and any other status to neither. Any thread.

#include "core/json/JSONValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Social {

class FacebookHelpers {
public:
    FacebookHelpers() = delete;

    static const Core::JSONValue* GetMemberFromSubTree(const Core::JSONObject& object,
                                                       const std::vector<std::string_view>& keys);
    static bool ParsePermissions(const Core::JSONObject& object, std::vector<std::string>& granted,
                                 std::vector<std::string>& declined);
    // The comma-separated names of a permission text, each trimmed, empty ones left out.
    static std::vector<std::string> SplitPermissions(std::string_view text);
};

} // namespace Quendle::Social
