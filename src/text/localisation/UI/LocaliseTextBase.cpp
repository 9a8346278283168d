/*
 * Produces a widget's text from its key: translate, put in the replacements, turn to upper case if
 * asked, then hand the result to the derived class through SetValue. Changing the key or calling
 * UpdateParameters shows the result at once, while SetParameters and the replacement methods only
 * store their data until the next Localise. While enabled, the widget is subscribed to the
 * language change event and runs the same steps again on each change.
 */
#include "text/localisation/UI/LocaliseTextBase.h"

#include "core/logging/Log.h"
#include "engine/core/Handle.h"
#include "text/localisation/LocalisationManager.h"
#include "text/localisation/LogID.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <utility>

namespace Quendle::Localisation::UI {
namespace {

// Unicode upper case in the language's own rules (Turkish dotted i, Greek accents).
std::string UpperCase(const std::string& text, const std::string& cultureName)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(cultureName, status);
    // A culture name that is no valid language tag falls back to the root locale, whose rules
    // belong to no particular language.
    if (U_FAILURE(status))
        locale = icu::Locale::getRoot();
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    unicode.toUpper(locale);
    std::string upper;
    unicode.toUTF8String(upper);
    return upper;
}

// The tag must not be empty: an empty one matches at every position and the loop would not end.
// AddReplacement refuses such tags.
void ReplaceAll(std::string& text, std::string_view tag, std::string_view value)
{
    std::size_t position = text.find(tag);
    while (position != std::string::npos) {
        text.replace(position, tag.size(), value);
        // Searching on behind the inserted value keeps a value that contains its own tag from
        // being replaced again: tag "X" with value "XX" turns "aXb" into "aXXb" and stops.
        position = text.find(tag, position + value.size());
    }
}

std::string Missing(std::string_view key)
{
    return "#" + std::string(key);
}

} // namespace

// Evaluated at each Localise, so a value that is itself a key is translated anew after a language
// change.
std::string LocaliseTextBase::Replacement::GetValue() const
{
    if (!LocaliseValue)
        return Value;
    const LocalisationManager* manager = LocalisationManager::Instance();
    return manager != nullptr ? manager->Translate(Value) : Missing(Value);
}

LocaliseTextBase::~LocaliseTextBase()
{
    Unsubscribe();
}

void LocaliseTextBase::SetKey(std::string key)
{
    m_key = std::move(key);
    Localise();
}

// No parameters means the text is shown without formatting, whereas an empty list still formats
// it.
void LocaliseTextBase::SetParameters(std::optional<ParameterList> parameters)
{
    m_parameters = parameters ? std::optional<ParameterList>(OwnArguments(*parameters)) : std::nullopt;
}

void LocaliseTextBase::SetText(std::string key, std::optional<ParameterList> parameters)
{
    // Key and parameters are both stored before the single Localise, so the new key is never
    // formatted with the old parameters.
    m_key = std::move(key);
    SetParameters(std::move(parameters));
    Localise();
}

void LocaliseTextBase::SetText(const LocalisedValue& value)
{
    SetText(value.Key(), value.Params());
}

void LocaliseTextBase::UpdateParameters(std::optional<ParameterList> parameters)
{
    SetParameters(std::move(parameters));
    Localise();
}

void LocaliseTextBase::AddReplacement(std::string tagName, std::string value, bool localiseValue)
{
    if (tagName.empty()) {
        Core::Logging::Log::Warning(LogID::Localisation(), "Replacement without a tag refused for key {0}", m_key);
        return;
    }
    // A tag added twice is kept twice; the later one is applied first.
    m_replacements.push_back(Replacement{std::move(tagName), std::move(value), localiseValue});
}

void LocaliseTextBase::RemoveReplacement(std::string_view tagName)
{
    std::erase_if(m_replacements, [&](const Replacement& replacement) { return replacement.Tag == tagName; });
}

void LocaliseTextBase::ClearReplacements()
{
    m_replacements.clear();
}

void LocaliseTextBase::Localise()
{
    if (m_key.empty()) {
        SetValue(std::string());
        return;
    }
    LocalisationManager* manager = LocalisationManager::Instance();
    if (manager == nullptr) {
        SetValue(Missing(m_key));
        return;
    }
    std::string text = m_parameters
        ? manager->TranslateWithParameter(m_key, std::span<const Core::FormatArg>(*m_parameters))
        : manager->Translate(m_key);
    // Runs from the newest to the oldest, so a value may contain the tag of an earlier
    // replacement. With "A" for "x" added first and "B" for "A" second, the text "B" becomes "A"
    // and then "x".
    for (auto replacement = m_replacements.rbegin(); replacement != m_replacements.rend(); ++replacement)
        ReplaceAll(text, replacement->Tag, replacement->GetValue());
    // Upper case comes last because tags are matched in their exact case, and the inserted values
    // are to be changed too.
    if (m_capitalise)
        text = UpperCase(text, manager->CultureInfo().Name());
    SetValue(text);
}

void LocaliseTextBase::Start()
{
    m_started = true;
    Localise();
}

void LocaliseTextBase::OnEnable()
{
    // Dropping an earlier subscription first keeps a repeated enable from leaving two.
    Unsubscribe();
    // The handle keeps a destroyed widget from being called by a change already under way.
    m_languageChanged = LocalisationManager::OnLanguageChangedEvent().Add(
        [widget = Engine::Handle<LocaliseTextBase>(this)] {
            if (LocaliseTextBase* self = widget.Get())
                self->Localise();
        });
    // Before Start, enabling only subscribes; the first text is shown by Start itself.
    if (m_started)
        Localise();
}

void LocaliseTextBase::OnDisable()
{
    Unsubscribe();
}

void LocaliseTextBase::Unsubscribe()
{
    if (m_languageChanged) {
        LocalisationManager::OnLanguageChangedEvent().Remove(m_languageChanged);
        // Resetting the token lets OnDisable and the destructor both call this without a second
        // removal.
        m_languageChanged = {};
    }
}

} // namespace Quendle::Localisation::UI
