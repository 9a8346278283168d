#pragma once
// The language record the formatters use when the caller passes none: the localisation
// manager's current one when the manager exists (it is never created for this), else the
// English row. Internal to the formatters; main thread only.

#include "text/localisation/LanguageDetails.h"

namespace Quendle::Localisation::FormatterDetails {

const LanguageDetails& Resolve(const LanguageDetails* languageDetails);
const LanguageDetails& English();

} // namespace Quendle::Localisation::FormatterDetails
