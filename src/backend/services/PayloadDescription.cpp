/*
 * Converts a payload record between a JSON object and a plain value. Reading is all or nothing:
 * the members are read first and the value is built only when none is missing, so a caller never
 * gets a half-filled record. Writing uses the same keys.
 */
#include "backend/services/PayloadDescription.h"

#include "backend/services/AnswerReader.h"
#include "backend/services/ServicesLog.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"

namespace Quendle::Corvane {

std::optional<PayloadDescription> PayloadDescription::CreateFromDataTree(const Core::JSONObject& tree)
{
    if (const std::optional<std::string> text = Core::JSON::Serialise(Core::JSONValue(tree)))
        Core::Logging::Log::Verbose(ServicesLog(), "{0}", *text);
    std::optional<std::string> guid = AnswerReader::Text(tree, "guid");
    const std::optional<std::int32_t> id = AnswerReader::Integer<std::int32_t>(tree, "id");
    std::optional<std::string> url = AnswerReader::Text(tree, "url");
    std::optional<std::string> hash = AnswerReader::Text(tree, "hash");
    std::optional<std::string> alias = AnswerReader::Text(tree, "alias");
    const std::optional<std::int64_t> crc = AnswerReader::Integer<std::int64_t>(tree, "crc");
    const std::optional<std::int32_t> version = AnswerReader::Integer<std::int32_t>(tree, "version");
    if (!guid || !id || !url || !hash || !alias || !crc || !version)
        return std::nullopt;
    PayloadDescription description;
    description.GUID = std::move(*guid);
    description.Alias = std::move(*alias);
    description.URL = std::move(*url);
    description.Hash = std::move(*hash);
    description.ID = *id;
    description.Version = *version;
    // Going through unsigned before the mask gives a negative checksum a defined result: -1
    // becomes 4294967295.
    description.CRC = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*crc) & 0xFFFFFFFFu);
    return description;
}

Core::JSONObject PayloadDescription::ToDataTree() const
{
    Core::JSONObject tree;
    tree.Set("guid", Core::JSONValue(GUID));
    tree.Set("id", Core::JSONValue(ID));
    tree.Set("url", Core::JSONValue(URL));
    tree.Set("hash", Core::JSONValue(Hash));
    tree.Set("alias", Core::JSONValue(Alias));
    // Widened to 64 bits so that a checksum above 2147483647 stays positive in the JSON.
    tree.Set("crc", Core::JSONValue(static_cast<std::int64_t>(CRC)));
    tree.Set("version", Core::JSONValue(Version));
    return tree;
}

std::string PayloadDescription::ToString() const
{
    // Version and CRC are left out, so two descriptions that compare unequal can give the same
    // text.
    return "[PayloadDescription: GUID=" + GUID + ", Alias=" + Alias + ", URL=" + URL + ", Hash=" + Hash +
           ", ID=" + std::to_string(ID) + "]";
}

} // namespace Quendle::Corvane
