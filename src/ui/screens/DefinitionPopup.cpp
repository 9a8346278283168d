#include "ui/screens/DefinitionPopup.h"

#include <utility>

void DefinitionPopup::SetEntry(std::shared_ptr<DictionaryManager::DictionaryEntry> entry,
                               std::shared_ptr<DictionaryManager::SingleWord> word)
{
    current_entry = std::move(entry);
    current_word = std::move(word);
}
