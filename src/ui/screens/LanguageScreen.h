#pragma once
// The language screen, "Menu/Languages": the puzzle language (English, Spanish or both)
// and the definition language (English or Spanish), each a row of choice buttons whose
// animator has the bool "on"; the chosen button shows "on" and is disabled, the others are
// enabled. The choices are profile settings (stored and flushed at once); the round reads
// the puzzle language whenever it deals. Entering shows the selection almost at once
// (button animations at ten times their speed); a press animates normally.
// Main thread only; a scene component.

#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "ui/flow/UISceneBase.h"

#include <string_view>

namespace Engine {
class Animator;
}

class LanguageScreen : public UISceneBase {
    ENGINE_COMPONENT(LanguageScreen, "LanguageScreen")

public:
    static constexpr std::string_view c_puzzleEnglish = "ScrollRect/Content/PuzzleLanguage/LanguageSelect/EnglishSelectButton";
    static constexpr std::string_view c_puzzleSpanish = "ScrollRect/Content/PuzzleLanguage/LanguageSelect/SpanishSelectButton";
    static constexpr std::string_view c_puzzleBoth = "ScrollRect/Content/PuzzleLanguage/LanguageSelect/EngSpaSelectButton";
    static constexpr std::string_view c_appEnglish = "ScrollRect/Content/AppLanguage/LanguageSelect/EnglishApptButton";
    static constexpr std::string_view c_appSpanish = "ScrollRect/Content/AppLanguage/LanguageSelect/SpanishAppButton";

    static void BindMembers(Engine::TypeBinder<LanguageScreen>& binder);

    void OnScreenEntry();
    void UpdateSelectionButtons(bool isInstantaneous);
    void SetInstantaneousButtonAnimations(bool isInstantaneous);
    void OnButtonClick_SetPuzzleToEnglish();
    void OnButtonClick_SetPuzzleToSpanish();
    void OnButtonClick_SetPuzzleToEngSpa();
    void OnButtonClick_SetAppToEnglish();
    void OnButtonClick_SetAppToSpanish();
    // Enables the results screen's component again when there is one.
    void EnableGameoverSceneComp();

    Engine::Handle<Engine::Animator> puzzle_language_english;
    Engine::Handle<Engine::Animator> puzzle_language_spanish;
    Engine::Handle<Engine::Animator> puzzle_language_english_spanish;
    Engine::Handle<Engine::Animator> app_language_english;
    Engine::Handle<Engine::Animator> app_language_spanish;

private:
    void SetPuzzle(int language);
    void SetDefinition(int language);
};
