#pragma once
// The player profile: the player's stored choices and flags (puzzle and definition
// languages, the new-user-flow flag, the adverts setting) and the save hub of the game's
// progress keepers.
//
// A single-instance scene component (found in the scene or created on first use, kept
// across scene loads). Every setting lives in the save store and is read from it on each
// call, so nothing here is cached. SaveProfile writes the dictionary progress, the lifetime
// statistics, the game records, the watch statistics and the achievements, in that order,
// then flushes the store. Main thread only; not copyable (a component).

#include "core/singletons/Singleton.h"

#include <cstdint>
#include <string_view>

class ProfileManager : public Quendle::Core::Singleton<ProfileManager> {
    ENGINE_COMPONENT(ProfileManager, "ProfileManager")

public:
    // Flags: English and Spanish; Both (3) means the two together.
    enum class PuzzleLanguages : std::int32_t { NotSet = 0, English = 1, Spanish = 2, Both = 3 };

    static constexpr std::string_view ProfileKeyID_AdvertsDisabled = "AdvertsDisabled";
    static constexpr std::string_view ProfileKeyID_NUFComplete = "NUFComplete";
    static constexpr std::string_view ProfileKeyID_PuzzleLanguage = "PuzzleLanguage";
    static constexpr std::string_view ProfileKeyID_DefinitionLanguage = "DefinitionLanguage";

    // The platform's system-language value of Spanish (the device's value comes from the
    // localisation layer's device language).
    static constexpr int c_systemLanguageSpanish = 34;

    PuzzleLanguages GetPuzzleLanguage() const;
    void SetPuzzleLanguage(PuzzleLanguages language);
    PuzzleLanguages GetDefinitionLanguage() const;
    void SetDefinitionLanguage(PuzzleLanguages language);
    // (language AND the current value) > 0.
    bool IsPuzzleLanguage(PuzzleLanguages language) const;
    bool IsDefinitionLanguage(PuzzleLanguages language) const;

    bool GetNUFComplete() const;
    // Stores true and flushes the save store.
    void SetNUFComplete();

    // The stored setting reads as 1.
    bool GetAdvertsDisabled() const;

    bool IsLoggedIn() const { return m_loggedIn; }

    // Saves every progress keeper in a fixed order, then flushes the save store.
    void SaveProfile();

    // Signed in to the backend; read directly by the round and the leaderboard queue.
    bool m_loggedIn = false;
};
