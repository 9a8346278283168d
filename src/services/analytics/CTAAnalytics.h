#pragma once
// Call-to-action tracking: per impression name, how often it was shown (this session and
// in all) and converted, kept in the hub's storage under the name as
// {"ImpressionCount":N,"ConversionCount":N}, and the "CTA_Event" that reports one
// impression, click or conversion with the session's common attributes. Without a hub
// storage the event still goes, logged, without history. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Quendle::Analytics {

class IAnalyticsStorage;

enum class CountType { Impression = 0, Click = 1, Conversion = 2 };
enum class FlowPlacement { PreGame = 0, InGame = 1, PostGame = 2, Menus = 3 };
enum class CTACategory {
    IVI = 0,
    RateGame = 2,
    EnableNotifications = 3,
    FeatureConsumption = 4,
    CurrencyConsumption = 5,
    VisitCurrencyStore = 6,
    VisitContentStore = 7,
    Social = 8,
    Ads = 9,
    Brand = 10,
    Tapjoy = 11,
    Notification = 12,
};

const char* ToString(CountType type);
const char* ToString(FlowPlacement placement);
const char* ToString(CTACategory category);

class CTAHistory {
public:
    CTAHistory(std::string name, IAnalyticsStorage* storage);

    void IncrementViews();
    void IncrementConversions() { ++ConversionCount; }
    void UpdateStorage();

    std::int32_t NumberOfImpressionsThisSession = 0;
    std::int32_t ImpressionCount = 0;
    std::int32_t ConversionCount = 0;

private:
    std::string m_name;
    IAnalyticsStorage* m_storage;
};

class CTAAnalytics {
public:
    static CTAHistory& GetHistory(const std::string& name);
    static void GenerateCTAEvent(const std::string& name, CTACategory category, const std::string& subcategory,
                                 CountType countType, FlowPlacement flowPlacement, const std::string& recentScreen,
                                 const std::string& recentGameMode);
    // Forgets every kept history (a new process, for tests).
    static void Reset();

private:
    static std::map<std::string, std::unique_ptr<CTAHistory>>& Histories();
};

} // namespace Quendle::Analytics
