/*
 * Reads accounts from answer trees and answers questions about the primary login provider. The
 * primary is kept as an index into AllAuthServices, not as a pointer, so copying a user keeps it
 * meaningful. All the primary getters go through PrimaryAuthService, which covers the case of no
 * primary. Loading parses into locals first and commits at the end.
 */
#include "backend/login/User.h"

#include "backend/services/AnswerReader.h"

#include <utility>

namespace Quendle::Corvane {

namespace {

std::optional<std::string> TextOrAbsent(const Core::JSONValue& value)
{
    const std::string* text = value.AsString();
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

} // namespace

bool UserAuthService::Load(const Core::JSONObject& tree)
{
    const Core::JSONValue* type = tree.Find("type");
    const Core::JSONValue* id = tree.Find("id");
    // Both keys are checked before the first assignment, so a failed load leaves no half-filled
    // entry.
    if (type == nullptr || id == nullptr)
        return false;
    Type = TextOrAbsent(*type);
    ID = TextOrAbsent(*id);
    Token = AnswerReader::Text(tree, "token");
    return true;
}

User::User(std::string authService, std::string authId, std::string authToken)
{
    AllAuthServices.push_back({std::move(authService), std::move(authId), std::move(authToken)});
    m_primary = 0;
}

const UserAuthService* User::PrimaryAuthService() const
{
    // The range check is needed because the list is public and SetPrimaryAuthService takes an
    // index unchecked; an index past the end counts as no primary.
    return m_primary && *m_primary < AllAuthServices.size() ? &AllAuthServices[*m_primary] : nullptr;
}

bool User::IsAnonymous() const
{
    const UserAuthService* primary = PrimaryAuthService();
    // An absent Type never equals the text, so a provider without a readable type is not
    // anonymous.
    return primary != nullptr && primary->Type == std::string(AuthType::Guid);
}

bool User::HasAuthService(std::string_view serviceTypeName) const
{
    for (const UserAuthService& service : AllAuthServices) {
        if (service.Type && *service.Type == serviceTypeName)
            return true;
    }
    return false;
}

std::string User::PrimaryType() const
{
    const UserAuthService* primary = PrimaryAuthService();
    return primary != nullptr ? primary->Type.value_or("") : std::string();
}

std::string User::PrimaryToken() const
{
    const UserAuthService* primary = PrimaryAuthService();
    return primary != nullptr ? primary->Token.value_or("") : std::string();
}

std::string User::PrimaryID() const
{
    const UserAuthService* primary = PrimaryAuthService();
    return primary != nullptr ? primary->ID.value_or("") : std::string();
}

bool User::Load(const Core::JSONObject& tree)
{
    const std::optional<std::int64_t> id = AnswerReader::Integer<std::int64_t>(tree, "id");
    std::optional<std::string> name = AnswerReader::Text(tree, "name");
    std::optional<std::string> alias = AnswerReader::Text(tree, "alias");
    if (!id || !name || !alias)
        return false;
    const bool hasApp = AnswerReader::Bool(tree, "hasapp").value_or(false);

    std::vector<UserAuthService> services;
    std::optional<std::size_t> primary;
    if (const Core::JSONArray* list = AnswerReader::Array(tree, "services")) {
        for (const Core::JSONValue& element : *list) {
            const Core::JSONObject* entry = element.AsObject();
            if (entry == nullptr)
                continue;
            UserAuthService service;
            // One provider without its keys rejects the whole tree; the members are still
            // untouched at this point.
            if (!service.Load(*entry))
                return false;
            // The size before the push is the index this entry will get. Skipped elements do not
            // count: in a list of a text, a plain provider and a marked provider, the marked one
            // gets index 1.
            if (entry->Contains("primary"))
                primary = services.size();
            services.push_back(std::move(service));
        }
    }

    Name = std::move(*name);
    Alias = std::move(*alias);
    CorvaneID = *id;
    HasApp = hasApp;
    AllAuthServices = std::move(services);
    m_primary = primary;
    // False can also mean that the tree was read and stored but named no primary, so a false
    // answer alone does not prove that the user is unchanged.
    return primary.has_value();
}

} // namespace Quendle::Corvane
