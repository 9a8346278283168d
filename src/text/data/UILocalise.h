#pragma once
// A component that shows a game string on the text widget of its scene object.
//
// Its key and upper-casing come from the scene; an empty key is taken from the widget's
// own text, so an authored label can simply carry its id. It localises when it starts
// (once, before its first frame) and again on every later enabling; an enabling before the
// start does nothing, and a language change does not refresh it until it is next enabled.
// An empty translation leaves the widget's text as it was. The scene owns the component;
// format arguments are copied and owned by it. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "core/pools/FormatArg.h"
#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

class UILocalise : public Engine::Component {
    ENGINE_COMPONENT(UILocalise, "UILocalise")

public:
    UILocalise() = default;

    // Sets the key and clears the arguments; the widget is not refreshed.
    void SetKey(std::string key);
    // Sets the key and its format arguments; the widget is not refreshed.
    void SetKeyWithArgs(std::string key, const std::vector<Quendle::Core::FormatArg>& args);

    // Shows `text` on the widget, unless it is empty.
    void SetValue(const std::string& text);
    void Localise();

    bool Started() const { return mStarted; }

    static void BindMembers(Engine::TypeBinder<UILocalise>& binder);

    std::string Key;
    bool ForceUpperCase = false;

protected:
    void Start() override;
    void OnEnable() override;

private:
    std::optional<std::vector<Quendle::Core::FormatArg>> m_args;
    bool mStarted = false;
};
