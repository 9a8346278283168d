// Answers of the social network as a server (or whoever stands in its place) could send
// them: the player data, the friends list and the permissions read. Every reader takes any
// text without crashing, hanging or throwing, and consistently: a friend it accepts has a
// social id of 1 to 20 decimal digits, a permissions read it accepts sorts each entry into
// at most one list, and the escaping of a text for a query keeps only unreserved characters
// and percent signs.

#include "core/json/JSON.h"
#include "engine/core/Console.h"
#include "online/social/DesktopFacebookSdk.h"
#include "online/social/FacebookFeedRequest.h"
#include "online/social/FacebookFriend.h"
#include "online/social/FacebookHelpers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace Quendle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) {});
        return true;
    }();
    (void)s_silenced;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Core::JSONValue answer = Core::JSON::Deserialise(text);
    if (const Core::JSONObject* object = answer.AsObject()) {
        (void)Social::FacebookHelpers::GetMemberFromSubTree(*object, {"picture", "data", "url"});
        std::vector<std::string> granted, declined;
        if (Social::FacebookHelpers::ParsePermissions(*object, granted, declined)) {
            const Core::JSONArray* list = object->Find("data")->AsArray();
            if (granted.size() + declined.size() > list->size())
                std::abort();
        }
        if (const Core::JSONValue* friends = object->Find("data"); friends && friends->AsArray()) {
            for (const Core::JSONValue& element : *friends->AsArray()) {
                const std::optional<Social::FacebookFriend> made = Social::FacebookFriend::CreateFromDictionary(element.AsObject());
                if (made && (made->ID.empty() || made->ID.size() > 20 ||
                             !std::all_of(made->ID.begin(), made->ID.end(), [](char c) { return c >= '0' && c <= '9'; })))
                    std::abort();
            }
        }
    }
    const std::string escaped = Social::DesktopFacebookSdk::Escape(text);
    for (const char c : escaped) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '_' || c == '.' || c == '~' || c == '%';
        if (!unreserved)
            std::abort();
    }
    (void)Social::FacebookFeedRequest::AsWebAddress(std::string(text));
    (void)Social::FacebookHelpers::SplitPermissions(text);
    return 0;
}
