#pragma once
// One row of the dictionary screen, bound to a letter set and one of its words. A word not
// yet found shows the locked face "WordOff"; a found one shows "WordOn" with its letters in
// "Text", "NewBadge" while its definition is unread, and one circle per Normal word of its
// letter set ("CircleHolderSingle" for up to three, "CircleHolderDouble" for four to six;
// a seventh word and later have no circle), each circle showing "Filled" for a found word
// and "Empty" otherwise. A tap on a found word opens the definition popup and marks the
// word read. The binding is shared with the dictionary. Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "game/dictionary/DictionaryManager.h"

#include <memory>

class DictionaryWordItem : public Engine::Component {
    ENGINE_COMPONENT(DictionaryWordItem, "DictionaryWordItem")

public:
    static constexpr int c_singleCircles = 3;
    static constexpr int c_doubleCircles = 6;

    static void BindMembers(Engine::TypeBinder<DictionaryWordItem>& binder);

    void SetWord(std::shared_ptr<DictionaryManager::DictionaryEntry> entry,
                 std::shared_ptr<DictionaryManager::SingleWord> word);
    void Refresh();
    void OnClick();

    std::shared_ptr<DictionaryManager::DictionaryEntry> current_entry;
    std::shared_ptr<DictionaryManager::SingleWord> current_word;
};
