/*
 * Gives event names and attribute keys as C strings in three structs without state: the events,
 * their attributes and, nested in the attributes, the overall values. The compiler checks a
 * member's name but not the text behind it. Renaming a member therefore leaves the data as it was,
 * while changing a text makes a new name for whatever reads the data.
 */
#pragma once
// The analytics vocabulary: event names, attribute keys and lifetime attribute keys
// ("ov:" lifetime values, "gm:" one finished round, "ac:" an achievement, "wgm:"/"wov:"
// the same for a game on the companion watch). Constants only.

namespace Quendle::Analytics {

// The members are pointers, so == between two of them compares addresses; go through
// std::string_view to compare the characters. Static constexpr members are implicitly inline, so
// including this header in many sources needs no separate definition.
struct EventIDs {
    static constexpr const char* USER_INFO = "User Info";
    static constexpr const char* SESSION_START = "Session Start";
    static constexpr const char* LOGIN = "Login";
    static constexpr const char* SESSION_PAUSED = "Session Paused";
    static constexpr const char* SESSION_RESUMED = "Session Resumed";
    static constexpr const char* SESSION_END = "Session End";
    static constexpr const char* CURRENCY_GAINED = "Currency Gained";
    static constexpr const char* CURRENCY_SPENT = "Currency Spent";
    static constexpr const char* LEVEL_START = "Level Start";
    static constexpr const char* LEVEL_END = "Level End";
    // The same text as ParameterIDs::Progress: "Progress" is an event name here and an attribute
    // key there, told apart only by where it is passed.
    static constexpr const char* PROGRESS = "Progress";
    // The texts follow no single pattern, so one can't be derived from its member: LEVEL_START is
    // "Level Start", but IVI_COMPLETED is "IVICompleted" and the funnel names use dots.
    static constexpr const char* CTA_EVENT = "CTA_Event";
    static constexpr const char* IVI_COMPLETED = "IVICompleted";
    // An inline variable, not a constexpr one, so it can't stand where a constant expression is
    // required.
    static inline const char* LEVEL_UP = "Level Up";
    static constexpr const char* FUNNEL_NUF = "funnel.nuf";
    static constexpr const char* FUNNEL_RACE_NUF = "funnel.raceNuf";
};

// In this struct, outside the nested one, member and text agree letter for letter, so a search for
// either finds both.
struct ParameterIDs {
    static constexpr const char* Timezone = "Timezone";
    static constexpr const char* Device = "Device";
    static constexpr const char* FormFactor = "FormFactor";
    // SystemSegmentationProvider writes this key and "CorvaneID" as literals of its own. Changing
    // the text here alone would split one attribute into two keys.
    static constexpr const char* AdvertizingID = "AdvertizingID";
    static constexpr const char* CorvaneID = "CorvaneID";
    static constexpr const char* CurrencyType = "CurrencyType";
    static constexpr const char* Amount = "Amount";
    static constexpr const char* ExchangedFor = "ExchangedFor";
    static constexpr const char* Balance = "Balance";
    static constexpr const char* Progress = "Progress";
    static constexpr const char* Coldboot = "Coldboot";
    static constexpr const char* Boottime = "Boottime";
    static constexpr const char* IVICount = "IVICount";
    static constexpr const char* IVIPurpose = "IVIPurpose";
    static constexpr const char* ContextualInfo = "ContextualInfo";
    static constexpr const char* IVIChain = "IVIChain";
    static constexpr const char* ProgressionType = "ProgressionType";
    static constexpr const char* ProgressionSubType = "ProgressionSubType";
    static constexpr const char* ProgressAchieved = "ProgressAchieved";
    static constexpr const char* CountType = "CountType";
    static constexpr const char* ImpressionName = "ImpressionName";
    static constexpr const char* CTA_Category = "CTA_Category";
    static constexpr const char* CTA_SubCategory = "CTA_SubCategory";
    static constexpr const char* ImpressionVersion = "ImpressionVersion";
    static constexpr const char* ImpressionsThisSession = "ImpressionsThisSession";
    static constexpr const char* FlowPlacement = "FlowPlacement";
    static constexpr const char* SecondsIntoSession = "SecondsIntoSession";
    static constexpr const char* RecentScreen = "RecentScreen";
    static constexpr const char* RecentGameMode = "RecentGameMode";
    static constexpr const char* Details = "Details";
    static constexpr const char* PreviousUI = "PreviousUI";
    static constexpr const char* PreviousGameMode = "PreviousGameMode";
    static constexpr const char* PlayTime = "PlayTime";
    static constexpr const char* LTEID = "LTEID";
    static constexpr const char* Subject = "Subject";
    static constexpr const char* SubjectType = "SubjectType";
    static constexpr const char* Level = "Level";
    static constexpr const char* Progression = "Progression";
    static constexpr const char* Version = "Version";

    // The prefix is part of the text, so callers pass these as they are. It is also what separates
    // "ov:PlayTime" from the plain "PlayTime" above.
    struct OverallIDs {
        static constexpr const char* LevelEnds = "ov:LevelEnds";
        static constexpr const char* LevelStarts = "ov:LevelStarts";
        static constexpr const char* PlayerProgress = "ov:PlayerProgress";
        static constexpr const char* WorldProgress = "ov:WorldProgress";
        static constexpr const char* LevelProgress = "ov:LevelProgress";
        static constexpr const char* BestOnlineTier = "ov:BestOnlineTier";
        static constexpr const char* IVIsCompleted = "ov:IVIsCompleted";
        static constexpr const char* PlayTime = "ov:PlayTime";
        static constexpr const char* Sessions = "ov:Sessions";
        static constexpr const char* ActiveDays = "ov:ActiveDays";
        // This key, the next one and the last three of the struct carry no "ov:", although
        // BestOnlineTier does. Code that picks out overall values by their prefix would miss these
        // five.
        static constexpr const char* OnlineRank = "OnlineRank";
        static constexpr const char* OnlineTier = "OnlineTier";
        static constexpr const char* ImpressionCount = "ov:ImpressionCount";
        static constexpr const char* ConversionCount = "ov:ConversionCount";
        static constexpr const char* Cohort = "ov:Cohort";
        static constexpr const char* MediaSource = "MediaSource";
        static constexpr const char* AdNetworkPublisherID = "AdNetworkPublisherID";
        static constexpr const char* AdCampaign = "AdCampaign";
    };
};

} // namespace Quendle::Analytics
