#pragma once
// The base of localised text widgets: a text key, optional format arguments, tag
// replacements and an upper-case flag, turned into the text a widget shows.
//
// Localise() translates the key through the localisation manager (created on first use):
// formatted with the arguments when there are any, then every replacement applied from the
// last added to the first (each replaces all occurrences of its tag, so a later
// replacement's value may carry an earlier one's tag), then upper-cased in the current
// language when Capitalise is set, and shown through SetValue. An empty key shows the
// empty text. The widget localises when it starts, when it is enabled again after that,
// when code changes its key or arguments, and on every language change while it is
// enabled; a disabled widget ignores language changes and catches up when re-enabled.
//
// "m_key" and "m_capitalise" are authored fields. Text arguments are stored as copies.
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/MethodRegistry.h"
#include "text/localisation/LocalisedValue.h"
#include "text/localisation/ParameterList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Localisation::UI {

class LocaliseTextBase : public Engine::Component {
public:
    struct Replacement {
        // The text to replace; never empty.
        std::string Tag;
        // The replacement, or the key of the replacement when LocaliseValue is set.
        std::string Value;
        bool LocaliseValue = false;

        std::string GetValue() const;
    };

    ~LocaliseTextBase() override;

    const std::string& Key() const noexcept { return m_key; }
    // Stores the key and localises.
    void SetKey(std::string key);
    bool Capitalise() const noexcept { return m_capitalise; }

    const std::optional<ParameterList>& Parameters() const noexcept { return m_parameters; }
    // Only stores; none means the text is not formatted.
    void SetParameters(std::optional<ParameterList> parameters);

    void SetText(std::string key, std::optional<ParameterList> parameters = std::nullopt);
    void SetText(const LocalisedValue& value);
    void UpdateParameters(std::optional<ParameterList> parameters);

    // Replacements take effect at the next Localise. An empty tag is refused (logged).
    void AddReplacement(std::string tagName, std::string value, bool localiseValue);
    void RemoveReplacement(std::string_view tagName);
    void ClearReplacements();

    void Localise();

    // Takes the key from the widget's current text and localises.
    virtual void SetDefaultKey() = 0;

    template <typename U>
    static void BindMembers(Engine::TypeBinder<U>& binder)
    {
        binder.Field("m_key", &LocaliseTextBase::m_key);
        binder.Field("m_capitalise", &LocaliseTextBase::m_capitalise);
    }

protected:
    LocaliseTextBase() = default;

    // Shows a final text.
    virtual void SetValue(const std::string& text) = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    std::string m_key;
    bool m_capitalise = false;

private:
    void Unsubscribe();

    std::optional<ParameterList> m_parameters;
    std::vector<Replacement> m_replacements;
    bool m_started = false;
    Engine::EventToken m_languageChanged;
};

} // namespace Quendle::Localisation::UI
