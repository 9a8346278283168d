#pragma once
// One cell of the definition popup's other words: the locked face "Empty" for a word not
// yet found, otherwise "Full" with the word in "Full/Word" and "Full/NewBadge" while its
// definition is unread. A tap on a found word shows it in the popup ("Menu/DefinitionPopup"
// under the UI root). The word is shared with the dictionary. Main thread only; a scene
// component.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "game/dictionary/DictionaryManager.h"

#include <memory>

class DefinitionWordItem : public Engine::Component {
    ENGINE_COMPONENT(DefinitionWordItem, "DefinitionWordItem")

public:
    static void BindMembers(Engine::TypeBinder<DefinitionWordItem>& binder);

    void SetWord(std::shared_ptr<DictionaryManager::SingleWord> word) { current_word = std::move(word); }
    void Refresh();
    void OnClick();

    std::shared_ptr<DictionaryManager::SingleWord> current_word;
};
