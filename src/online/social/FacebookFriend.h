#pragma once
// One friend from the friends read: name, social id and picture address (texts; a picture
// address is none when the answer held none). A small copyable value. Any thread.

#include "core/json/JSONValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Social {

struct FacebookFriend {
    std::string Name;
    std::string ID;
    std::optional<std::string> PictureURL;

    // "[FacebookFriend: Name={0}, ID={1}, PictureURL={2}]".
    std::string ToString() const;

    // A friend of one element of the friends answer; none unless it holds an "id" that is
    // a social id and a "name" that is text when present.
    static std::optional<FacebookFriend> CreateFromDictionary(const Core::JSONObject* object);
    // 1 to 20 decimal digits: the only ids the social network gives.
    static bool IsSocialId(std::string_view text);
};

} // namespace Quendle::Social
