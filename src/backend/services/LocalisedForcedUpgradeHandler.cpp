/*
 * Supplies the texts and the link of the upgrade alert, looking up the string table and the
 * settings at each call, so a later change of either shows the next time.
 */
#include "backend/services/LocalisedForcedUpgradeHandler.h"

#include "core/config/CorvaneConfig.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"

namespace Quendle::Corvane::AppIntegration {
namespace {

std::string Translate(const std::string& id)
{
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    // Before the string table is loaded the key itself is returned, so the alert still has some
    // text.
    return table != nullptr ? table->Translate(id) : id;
}

} // namespace

std::string LocalisedForcedUpgradeHandler::Title() const { return Translate(m_title); }
std::string LocalisedForcedUpgradeHandler::Body() const { return Translate(m_body); }
std::string LocalisedForcedUpgradeHandler::Button() const { return Translate(m_button); }

std::string LocalisedForcedUpgradeHandler::URL() const
{
    const std::shared_ptr<Core::CorvaneConfig> settings = Core::CorvaneConfig::Configured();
    if (!settings || settings->StoreLinkHost().empty())
        return {};
    // No slash is added between the two parts, because c_storePath begins with one.
    return settings->StoreLinkHost() + std::string(c_storePath);
}

} // namespace Quendle::Corvane::AppIntegration
