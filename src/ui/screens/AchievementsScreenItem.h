#pragma once
// One row of the achievements screen: the component on every row, shared by its four kinds.
//
// A row shows one achievement state (owned by the achievements manager): "Title" and
// "Body" (localised texts), "NewBadge" while the state is new, and "stars/star1".."star4"
// (each with "on" and "off") for its tier. Populate builds what depends on the achievement
// (the word lines), Refresh draws its state; the screen calls both once when it adds the
// row. The kinds:
//   AchievementsScreenItem_Simple: a value against its target with a bar ("ValueHolder/Value1",
//     "ValueHolder/Value2", "Bar/fill", "Bar/bkg", "CompleteHolder") and, in the debug mode
//     of the flow controller, buttons that move the lifetime figure behind it ("Debug");
//     with is_dictionary_completion the value is the dictionary's completed fraction.
//   AchievementsScreenItem_InitialLetter, AchievementsScreenItem_Accents: a grid of the 26
//     letters or the five accented vowels ("Lines/ValueLine0..2/Value0..8", "Lines/Complete").
//   AchievementsScreenItem_WordCompletion: the words to find, four to a line under "Lines"
//     (copies of "Templates/AchievementWordLine" after "Lines/ValueLine0"), found ones shown,
//     others as "????"; the words of "secret_edgy" are never spelled out ("****"); the row's
//     layout element takes the height of its lines.
// Colours of collected, uncollected and completed cells and of a completed background may
// be set with the scene. Main thread only; scene components.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Colour.h"
#include "game/achievements/AchievementState.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AchievementsScreenItem : public Engine::Component {
public:
    static constexpr int max_display_stars = 4;
    static constexpr std::string_view c_hiddenWord = "????";
    static constexpr std::string_view c_maskedWord = "****";

    virtual void Populate() {}
    virtual void Refresh() {}

    // Title with the tier (from 2 up), body with up to two values (each used only when set).
    void SetAchievementTextCommon(const std::string& value_0, const std::string& value_1);
    void SetTierCommon();
    void SetBarCommon(float fill_amount);
    void SetNewBadgeCommon();

    bool IsComplete() const { return achievement_state != nullptr && achievement_state->IsComplete(); }

    std::shared_ptr<AchievementState> achievement_state;
    Engine::Colour colour_collected = Engine::Colour{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Colour colour_uncollected = Engine::Colour{1.0f, 1.0f, 1.0f, 0.4f};
    Engine::Colour colour_complete = Engine::Colour{1.0f, 1.0f, 1.0f, 0.2f};
    Engine::Colour colour_bg_complete = Engine::Colour{157.0f / 255.0f, 214.0f / 255.0f, 61.0f / 255.0f, 1.0f};

protected:
    AchievementsScreenItem() = default;

    // The letter grid of the two letter rows.
    void RefreshLetters(std::string_view alphabet);
    void SetCellColour(Engine::GameObject* cell, Engine::Colour colour);
    void ShowComplete(std::string_view linesPath);
    // The text of `completion_string` split at ",".
    std::vector<std::string> FoundItems() const;
};

class AchievementsScreenItem_Simple final : public AchievementsScreenItem {
    ENGINE_COMPONENT(AchievementsScreenItem_Simple, "AchievementsScreenItem_Simple")

public:
    static void BindMembers(Engine::TypeBinder<AchievementsScreenItem_Simple>& binder);

    void Refresh() override;
    void OnDebugButtonPress_Increment(int amount);
    void OnDebugButtonPress_Decrement(int amount);

    bool is_dictionary_completion = false;

private:
    void Debug(int amount, bool increment);
};

class AchievementsScreenItem_InitialLetter final : public AchievementsScreenItem {
    ENGINE_COMPONENT(AchievementsScreenItem_InitialLetter, "AchievementsScreenItem_InitialLetter")

public:
    static constexpr std::string_view c_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    void Refresh() override;
};

class AchievementsScreenItem_Accents final : public AchievementsScreenItem {
    ENGINE_COMPONENT(AchievementsScreenItem_Accents, "AchievementsScreenItem_Accents")

public:
    static constexpr std::string_view c_alphabet = "ÁÉÍÓÚ";

    void Refresh() override;
};

class AchievementsScreenItem_WordCompletion final : public AchievementsScreenItem {
    ENGINE_COMPONENT(AchievementsScreenItem_WordCompletion, "AchievementsScreenItem_WordCompletion")

public:
    static constexpr int NumValuesPerLine = 4;
    static constexpr std::string_view c_lineTemplate = "Templates/AchievementWordLine";

    void Populate() override;
    void Refresh() override;

    std::vector<std::string> target_words;
    std::string m_lineTemplate{c_lineTemplate};
};
