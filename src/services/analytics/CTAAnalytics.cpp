/*
 * Counts impressions and conversions per name and reports them in an analytics event.
 * GenerateCTAEvent drives the flow: GetHistory finds or builds the CTAHistory, the matching
 * counter goes up, the event is filled from it and sent, and UpdateStorage writes the totals back.
 * The histories sit in one process-wide map, so a session count lasts as long as its map entry.
 * The ToString overloads supply the texts put into the event.
 */
#include "services/analytics/CTAAnalytics.h"

#include "core/json/JSON.h"
#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/IAnalyticsStorage.h"

namespace Quendle::Analytics {

namespace {

// A missing key or a value that is not an integer reads as 0, so a damaged record starts the count
// afresh instead of failing.
std::int32_t Count(const Core::JSONObject& object, std::string_view key)
{
    const Core::JSONValue* value = object.Find(key);
    const std::int64_t* number = value != nullptr ? value->AsInt64() : nullptr;
    return number != nullptr ? static_cast<std::int32_t>(*number) : 0;
}

} // namespace

const char* ToString(CountType type)
{
    switch (type) {
    case CountType::Impression: return "Impression";
    case CountType::Click: return "Click";
    case CountType::Conversion: return "Conversion";
    }
    return "";
}

const char* ToString(FlowPlacement placement)
{
    switch (placement) {
    case FlowPlacement::PreGame: return "PreGame";
    case FlowPlacement::InGame: return "InGame";
    case FlowPlacement::PostGame: return "PostGame";
    case FlowPlacement::Menus: return "Menus";
    }
    return "";
}

// The numbering skips 1, so a category cast from 1 matches no case and gives the empty text, as
// does a value past 12.
const char* ToString(CTACategory category)
{
    switch (category) {
    case CTACategory::IVI: return "IVI";
    case CTACategory::RateGame: return "RateGame";
    case CTACategory::EnableNotifications: return "EnableNotifications";
    case CTACategory::FeatureConsumption: return "FeatureConsumption";
    case CTACategory::CurrencyConsumption: return "CurrencyConsumption";
    case CTACategory::VisitCurrencyStore: return "VisitCurrencyStore";
    case CTACategory::VisitContentStore: return "VisitContentStore";
    case CTACategory::Social: return "Social";
    case CTACategory::Ads: return "Ads";
    case CTACategory::Brand: return "Brand";
    case CTACategory::Tapjoy: return "Tapjoy";
    case CTACategory::Notification: return "Notification";
    }
    return "";
}

CTAHistory::CTAHistory(std::string name, IAnalyticsStorage* storage) : m_name(std::move(name)), m_storage(storage)
{
    // Without storage the counters keep their zero defaults. The member m_name is used from here
    // on because the parameter has been moved from.
    if (m_storage == nullptr)
        return;
    const std::optional<std::string> text = m_storage->GetString(m_name, std::nullopt);
    if (!text || text->empty())
        return;
    const Core::JSONValue parsed = Core::JSON::Deserialise(*text);
    if (const Core::JSONObject* object = parsed.AsObject()) {
        ImpressionCount = Count(*object, "ImpressionCount");
        ConversionCount = Count(*object, "ConversionCount");
    }
}

// Moves both counters together: with 5 stored and two views in this run, the session count is 2
// and the total 7.
void CTAHistory::IncrementViews()
{
    ++NumberOfImpressionsThisSession;
    ++ImpressionCount;
}

void CTAHistory::UpdateStorage()
{
    if (m_storage == nullptr)
        return;
    Core::JSONObject record;
    // The session count is left out of the record, so it starts at 0 when a history is built
    // again.
    record.Set("ImpressionCount", ImpressionCount);
    record.Set("ConversionCount", ConversionCount);
    m_storage->SetString(m_name, Core::JSON::Serialise(Core::JSONValue(std::move(record))).value_or("{}"));
    m_storage->Flush();
}

std::map<std::string, std::unique_ptr<CTAHistory>>& CTAAnalytics::Histories()
{
    static std::map<std::string, std::unique_ptr<CTAHistory>> histories;
    return histories;
}

void CTAAnalytics::Reset() { Histories().clear(); }

CTAHistory& CTAAnalytics::GetHistory(const std::string& name)
{
    Analytics* hub = Analytics::Instance();
    IAnalyticsStorage* storage = hub != nullptr ? hub->Storage() : nullptr;
    // operator[] adds an empty entry for a new name; the branches below make sure it holds a
    // history before the return dereferences it.
    std::unique_ptr<CTAHistory>& kept = Histories()[name];
    if (storage == nullptr) {
        Core::Logging::Log::Error(Core::LogID::ANALYTICS(),
                                  "Analytics storage is not ready for event {0}. Event will still fire but lacks impression history.",
                                  name);
        // Replaces whatever was kept, so without storage an event carries the counts of its own
        // call alone. A reference returned earlier for the same name ends here.
        kept = std::make_unique<CTAHistory>(name, nullptr);
    } else if (!kept) {
        kept = std::make_unique<CTAHistory>(name, storage);
    }
    return *kept;
}

void CTAAnalytics::GenerateCTAEvent(const std::string& name, CTACategory category, const std::string& subcategory,
                                    CountType countType, FlowPlacement flowPlacement, const std::string& recentScreen,
                                    const std::string& recentGameMode)
{
    AnalyticEvent event = Analytics::Event("CTA_Event", true);
    CTAHistory& history = GetHistory(name);
    // Counting comes before the attributes are read, so the event includes itself: with 2 stored
    // impressions, the third reports ImpressionCount 3. A click changes neither counter.
    if (countType == CountType::Conversion)
        history.IncrementConversions();
    else if (countType == CountType::Impression)
        history.IncrementViews();
    Analytics* hub = Analytics::Instance();
    const std::int64_t seconds = hub != nullptr && hub->Session() != nullptr ? hub->Session()->SecondsThisSession() : 0;
    event.Add("ImpressionName", name)
        .Add("CountType", ToString(countType))
        .Add("CTA_Category", ToString(category))
        .Add("CTA_SubCategory", subcategory)
        .Add("ImpressionsThisSession", history.NumberOfImpressionsThisSession)
        .Add("FlowPlacement", ToString(flowPlacement))
        .Add("SecondsIntoSession", seconds)
        .Add("RecentScreen", recentScreen)
        .Add("RecentGameMode", recentGameMode)
        .Add("ov:ImpressionCount", history.ImpressionCount)
        .Add("ov:ConversionCount", history.ConversionCount);
    Analytics::Send(event);
    history.UpdateStorage();
}

} // namespace Quendle::Analytics
