/*
 * Stores a key and its own copy of the arguments, and asks the manager anew at each ToString call
 * instead of keeping a translated text.
 */
#include "text/localisation/LocalisedValue.h"

#include "text/localisation/LocalisationManager.h"

#include <utility>

namespace Quendle::Localisation {

LocalisedValue::LocalisedValue(std::string key) : m_key(std::move(key)) {}

// Building a std::string from a null pointer is undefined, so null becomes the empty key.
LocalisedValue::LocalisedValue(const char* key) : m_key(key != nullptr ? key : "") {}

LocalisedValue::LocalisedValue(std::string key, const ParameterList& values)
    : m_key(std::move(key)), m_values(OwnArguments(values))
{
}

std::string LocalisedValue::ToString() const
{
    LocalisationManager* manager = LocalisationManager::Instance();
    if (manager == nullptr)
        return m_key.empty() ? std::string() : "#" + m_key;
    if (m_values)
        return manager->TranslateWithParameter(m_key, std::span<const Core::FormatArg>(*m_values));
    return manager->Translate(m_key);
}

} // namespace Quendle::Localisation
