#pragma once
// One letter button of the dictionary's letter pop-up: shows its letter in "Text" and, on a
// tap, applies it as the dictionary screen's first-letter filter ("Menu/Dictionary" under
// the UI root). Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

class DictionaryFilterItem : public Engine::Component {
    ENGINE_COMPONENT(DictionaryFilterItem, "DictionaryFilterItem")

public:
    static void BindMembers(Engine::TypeBinder<DictionaryFilterItem>& binder);

    void SetLetter(char16_t letter) { current_letter = letter; }
    void Refresh();
    void OnClick();

    char16_t current_letter = u'\0';
};
