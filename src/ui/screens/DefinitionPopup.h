#pragma once
// The definition pop-up screen, as far as its opener needs it: SetEntry remembers the
// letter set and the word the pop-up shows when it opens next. The entry and the word are
// shared with the dictionary that owns them. Main thread only; a scene component.

#include "game/dictionary/DictionaryManager.h"
#include "ui/flow/UISceneBase.h"

#include <memory>

class DefinitionPopup : public UISceneBase {
    ENGINE_COMPONENT(DefinitionPopup, "DefinitionPopup")

public:
    static void BindMembers(Engine::TypeBinder<DefinitionPopup>& binder) { UISceneBase::BindMembers(binder); }

    void SetEntry(std::shared_ptr<DictionaryManager::DictionaryEntry> entry,
                  std::shared_ptr<DictionaryManager::SingleWord> word);

    std::shared_ptr<DictionaryManager::DictionaryEntry> current_entry;
    std::shared_ptr<DictionaryManager::SingleWord> current_word;
};
