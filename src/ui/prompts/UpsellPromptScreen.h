#pragma once
// The common face of the post-game prompts: a question ("Upsell") and a thank-you face
// ("Thanks"), children of the screen's node found again at every entry. ShowQuestion shows
// the first and hides the second; ShowThanks the other way round. A missing child is left
// alone. Leaving a prompt is a window trigger of its own buttons. Main thread only.

#include "engine/core/Handle.h"
#include "ui/flow/UISceneBase.h"

#include <string_view>

namespace Engine {
class GameObject;
}

class UpsellPromptScreen : public UISceneBase {
public:
    static constexpr std::string_view c_questionNode = "Upsell";
    static constexpr std::string_view c_thanksNode = "Thanks";

    Engine::Handle<Engine::GameObject> node_normal;
    Engine::Handle<Engine::GameObject> node_thanks;

protected:
    UpsellPromptScreen() = default;

    // Finds both faces and shows the question.
    void ShowQuestion();
    void ShowThanks();
};
