/*
 * Turns one element of a friends answer into a checked record: the id must pass IsSocialId, which
 * FacebookManager also applies to the player's own id, while a missing name or picture is
 * tolerated.
 */
#include "online/social/FacebookFriend.h"

#include "online/social/FacebookHelpers.h"

#include <algorithm>

namespace Quendle::Social {

bool FacebookFriend::IsSocialId(std::string_view text)
{
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string FacebookFriend::ToString() const
{
    return "[FacebookFriend: Name=" + Name + ", ID=" + ID + ", PictureURL=" + PictureURL.value_or("") + "]";
}

std::optional<FacebookFriend> FacebookFriend::CreateFromDictionary(const Core::JSONObject* object)
{
    if (object == nullptr)
        return std::nullopt;
    const Core::JSONValue* id = object->Find("id");
    // The id leads to the friend's backend account and picture: only a social id will do.
    if (id == nullptr || id->AsString() == nullptr || !IsSocialId(*id->AsString()))
        return std::nullopt;
    FacebookFriend record;
    record.ID = *id->AsString();
    // A missing name leaves Name empty, but a name that is not text rejects the whole friend.
    if (const Core::JSONValue* name = object->Find("name")) {
        if (name->AsString() == nullptr)
            return std::nullopt;
        record.Name = *name->AsString();
    }
    const Core::JSONValue* picture = FacebookHelpers::GetMemberFromSubTree(*object, {"picture", "data", "url"});
    // A picture address that is not text only leaves PictureURL unset.
    if (picture != nullptr && picture->AsString() != nullptr)
        record.PictureURL = *picture->AsString();
    return record;
}

} // namespace Quendle::Social
