/*
 * Stateless readers that FacebookManager and FacebookFriend use to pull nested members and
 * permission lists out of parsed answers, and to split the authored permission text. Members of
 * the wrong type are skipped or reported through the return value.
 */
#include "online/social/FacebookHelpers.h"

namespace Quendle::Social {

const Core::JSONValue* FacebookHelpers::GetMemberFromSubTree(const Core::JSONObject& object,
                                                             const std::vector<std::string_view>& keys)
{
    // keys.back() below needs at least one key.
    if (keys.empty())
        return nullptr;
    const Core::JSONObject* current = &object;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const Core::JSONValue* value = current->Find(keys[i]);
        if (value == nullptr)
            continue;
        current = value->AsObject();
        if (current == nullptr)
            return nullptr;
    }
    return current->Find(keys.back());
}

bool FacebookHelpers::ParsePermissions(const Core::JSONObject& object, std::vector<std::string>& granted,
                                       std::vector<std::string>& declined)
{
    const Core::JSONValue* data = object.Find("data");
    const Core::JSONArray* list = data != nullptr ? data->AsArray() : nullptr;
    if (list == nullptr || list->empty())
        return false;
    const Core::JSONObject* first = list->front().AsObject();
    if (first == nullptr || !first->Contains("permission") || !first->Contains("status"))
        return false;
    // Filled aside and moved out only at the end, so a false return leaves the caller's lists
    // untouched.
    std::vector<std::string> newGranted;
    std::vector<std::string> newDeclined;
    for (const Core::JSONValue& element : *list) {
        const Core::JSONObject* entry = element.AsObject();
        if (entry == nullptr)
            continue;
        const Core::JSONValue* status = entry->Find("status");
        const Core::JSONValue* permission = entry->Find("permission");
        if (status == nullptr || permission == nullptr || status->AsString() == nullptr || permission->AsString() == nullptr)
            continue;
        if (*status->AsString() == "granted")
            newGranted.push_back(*permission->AsString());
        else if (*status->AsString() == "declined")
            newDeclined.push_back(*permission->AsString());
    }
    granted = std::move(newGranted);
    declined = std::move(newDeclined);
    return true;
}

// "email, ,user_friends" gives "email" and "user_friends"; an empty text gives an empty list.
std::vector<std::string> FacebookHelpers::SplitPermissions(std::string_view text)
{
    std::vector<std::string> names;
    while (true) {
        const std::size_t comma = text.find(',');
        // With no comma left, comma is npos and substr takes the whole rest as the last name.
        std::string_view name = text.substr(0, comma);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        if (!name.empty())
            names.emplace_back(name);
        // Must come before remove_prefix: npos + 1 wraps to 0, so nothing would be removed and the
        // loop would never end.
        if (comma == std::string_view::npos)
            return names;
        text.remove_prefix(comma + 1);
    }
}

} // namespace Quendle::Social
