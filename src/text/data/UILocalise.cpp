/*
 * Looks up a key in the string table and writes the result to the text widget on the same object.
 * Start and OnEnable both lead to Localise, which picks the plain or the parameterised translation
 * by whether m_args is set and hands the text to SetValue.
 */
#include "text/data/UILocalise.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"

namespace {

using Quendle::Core::FormatArg;

// Text arguments made from a caller's string only refer to it; keep a copy of our own.
FormatArg OwnedCopy(const FormatArg& arg)
{
    if (arg.GetKind() == FormatArg::Kind::Text) {
        return FormatArg(std::string(arg.Text()));
    }
    return arg;
}

// Unicode upper case with the root locale's rules, so that "á" shows as "Á" on every device.
std::string UpperCase(const std::string& text)
{
    // The string is converted as a whole because upper-casing can change its length: "ß" becomes
    // "SS".
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    unicode.toUpper(icu::Locale::getRoot());
    std::string upper;
    unicode.toUTF8String(upper);
    return upper;
}

} // namespace

void UILocalise::SetKey(std::string key)
{
    Key = std::move(key);
    // Arguments left from an earlier key would otherwise be formatted into this one.
    m_args.reset();
}

void UILocalise::SetKeyWithArgs(std::string key, const std::vector<FormatArg>& args)
{
    Key = std::move(key);
    std::vector<FormatArg> owned;
    owned.reserve(args.size());
    for (const FormatArg& arg : args) {
        owned.push_back(OwnedCopy(arg));
    }
    // Even an empty list sets m_args, so Localise then takes the parameterised path.
    m_args = std::move(owned);
}

void UILocalise::SetValue(const std::string& text)
{
    if (text.empty()) {
        return;
    }
    if (Engine::Text* widget = gameObject().GetComponent<Engine::Text>()) {
        widget->SetText(text);
    }
}

void UILocalise::Localise()
{
    Engine::Text* widget = gameObject().GetComponent<Engine::Text>();
    if (Key.empty() && widget != nullptr) {
        // The id is stored before the widget's text is overwritten; a later enabling would
        // otherwise look up the translated text as a key.
        Key = widget->text();
    }
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    if (Key.empty() || table == nullptr) {
        return;
    }
    std::string text = m_args ? table->TranslateWithParameter(Key, *m_args) : table->Translate(Key);
    if (ForceUpperCase) {
        // Upper-casing follows the formatting, so inserted arguments are raised too.
        text = UpperCase(text);
    }
    SetValue(text);
}

void UILocalise::Start()
{
    mStarted = true;
    Localise();
}

void UILocalise::OnEnable()
{
    if (mStarted) {
        Localise();
    }
}

void UILocalise::BindMembers(Engine::TypeBinder<UILocalise>& binder)
{
    // Format arguments are not bound, so they come only from SetKeyWithArgs.
    binder.Field("Key", &UILocalise::Key);
    binder.Field("ForceUpperCase", &UILocalise::ForceUpperCase);
}
