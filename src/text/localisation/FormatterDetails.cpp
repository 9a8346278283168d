/*
 * Answers with a reference into the first source that has a record, so the result lives only as
 * long as that source.
 */
#include "text/localisation/FormatterDetails.h"

#include "text/localisation/LocalisationManager.h"

namespace Quendle::Localisation::FormatterDetails {

const LanguageDetails& English()
{
    // Copied on the first call and kept until exit.
    static const LanguageDetails s_english = LocalisationManager::GetLanguageDetails("english");
    return s_english;
}

const LanguageDetails& Resolve(const LanguageDetails* languageDetails)
{
    if (languageDetails != nullptr)
        return *languageDetails;
    if (LocalisationManager::Exists())
        return LocalisationManager::Instance()->CurrentLanguageDetails();
    return English();
}

} // namespace Quendle::Localisation::FormatterDetails
