#pragma once
// Markers for fields and properties of components and data assets, meant for an authoring
// tool's field inspector: how a field is drawn or edited. They only carry their values;
// nothing at run time reads them. Attach one to a field's description where a tool needs
// it, e.g. `static inline const ReadOnlyAttribute c_countMarker{true};`.

#include "core/pools/StringUtils.h"

#include <any>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quendle::Core {

// Base of the markers that change how a field is drawn.
struct FieldDrawingAttribute {
    virtual ~FieldDrawingAttribute() = default;
};

// Base of the markers that are not about drawing a field.
struct PlainAttribute {
    virtual ~PlainAttribute() = default;
};

// An enumeration field with a richer chooser, searchable when set.
struct BetterEnumAttribute : FieldDrawingAttribute {
    explicit BetterEnumAttribute(bool searchable = false) : Searchable(searchable) {}
    bool Searchable;
};

// Show the field only while the field named DependsOn equals Value (or, with MustBeEqual
// false, differs from it); Warning is the text for when it is hidden.
struct DependantPropertyAttribute : FieldDrawingAttribute {
    DependantPropertyAttribute(std::string dependsOn, std::any compareToValue, bool mustBeEqual)
        : DependantPropertyAttribute(std::move(dependsOn), std::move(compareToValue), mustBeEqual, std::string())
    {
    }
    DependantPropertyAttribute(std::string dependsOn, std::any compareToValue, bool mustBeEqual,
                               std::string warningWhenHidden)
        : DependsOn(std::move(dependsOn))
        , Value(std::move(compareToValue))
        , MustBeEqual(mustBeEqual)
        , Warning(std::move(warningWhenHidden))
    {
    }
    std::string DependsOn;
    std::any Value;
    bool MustBeEqual;
    std::string Warning;
};

// An enumeration field drawn as a set of flags.
struct EnumFlagsAttribute : FieldDrawingAttribute {};

// A property shown in the inspector with a tool tip.
struct ExposePropertyAttribute : PlainAttribute {
    ExposePropertyAttribute() = default;
    explicit ExposePropertyAttribute(std::string toolTip) : ToolTip(std::move(toolTip)) {}
    std::string ToolTip;
};

// A text shown beside the field.
struct FieldInfoTextAttribute : FieldDrawingAttribute {
    explicit FieldInfoTextAttribute(std::string text) : Text(std::move(text)) {}
    std::string Text;
};

// The numbering base of an index field: 1 gives "(1-indexed)".
struct StartIndexAttribute : FieldInfoTextAttribute {
    explicit StartIndexAttribute(int baseIndex) : FieldInfoTextAttribute(StringUtils::Format("({0}-indexed)", baseIndex)) {}
};

// Array elements labelled from the named fields, through FormatLine when one is given.
struct NamedArrayAttribute : FieldDrawingAttribute {
    explicit NamedArrayAttribute(std::string nameProperty) : NameSource{std::move(nameProperty)} {}
    NamedArrayAttribute(std::string format, std::vector<std::string> nameProperties)
        : NameSource(std::move(nameProperties))
        , FormatLine(std::move(format))
    {
    }
    std::vector<std::string> NameSource;
    // Empty in the one-argument form.
    std::optional<std::string> FormatLine;
};

// A slider that moves in steps of Step between MinValue and MaxValue.
struct NonGradualSliderAttribute : FieldDrawingAttribute {
    NonGradualSliderAttribute() = default;
    NonGradualSliderAttribute(float step, float min, float max) : Step(step), MinValue(min), MaxValue(max) {}
    float Step = 0.1f;
    float MinValue = 0.0f;
    float MaxValue = 1.0f;
};

// A field shown without editing; only while the game runs when RuntimeOnly is set.
struct ReadOnlyAttribute : FieldDrawingAttribute {
    explicit ReadOnlyAttribute(bool runtimeOnly = false) : m_runtimeOnly(runtimeOnly) {}
    bool RuntimeOnly() const noexcept { return m_runtimeOnly; }

private:
    bool m_runtimeOnly;
};

} // namespace Quendle::Core
