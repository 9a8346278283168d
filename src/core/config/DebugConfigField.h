#pragma once
// One scalar field of a settings object, as the debug overrides see it (debug builds only):
// its name, its kind, its markers and the means to read it as text and to write it from
// text.
//
// A field refers to storage inside the object that holds it, so it is valid only while
// that object lives and stays where it is. Conversion from text: bool takes "true" or
// "false" in any letter case; integers take an optional '-' and decimal digits, in range;
// floating-point numbers are read with the current culture's decimal separator; an
// enumeration takes one of its enumerator names or a number that is one of its values;
// text is taken as it is. Surrounding white space is ignored for every kind but text.
// A failed conversion leaves the field unchanged. Main thread only; copyable.

#ifndef NDEBUG

#include "core/config/DebugConfigMetaData.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Quendle::Core::Settings {

enum class DebugFieldKind { Bool, Int32, Int64, Float, Double, String, Enum };

class DebugConfigField {
public:
    template <typename E>
    using EnumNames = std::span<const std::pair<std::string_view, E>>;

    static DebugConfigField Of(std::string name, bool& field, std::vector<ConfigValueMetaData> markers = {});
    static DebugConfigField Of(std::string name, std::int32_t& field, std::vector<ConfigValueMetaData> markers = {});
    static DebugConfigField Of(std::string name, std::int64_t& field, std::vector<ConfigValueMetaData> markers = {});
    static DebugConfigField Of(std::string name, float& field, std::vector<ConfigValueMetaData> markers = {});
    static DebugConfigField Of(std::string name, double& field, std::vector<ConfigValueMetaData> markers = {});
    static DebugConfigField Of(std::string name, std::string& field, std::vector<ConfigValueMetaData> markers = {});

    // An enumeration field with the names of its enumerators.
    template <typename E>
        requires std::is_enum_v<E>
    static DebugConfigField OfEnum(std::string name, E& field, EnumNames<E> names,
                                   std::vector<ConfigValueMetaData> markers = {})
    {
        EnumAccess access;
        access.setFromText = [&field, names](std::string_view text) {
            for (const auto& [enumName, value] : names) {
                if (enumName == text) {
                    field = value;
                    return true;
                }
            }
            std::int64_t number = 0;
            if (!ParseInteger(text, number))
                return false;
            for (const auto& [enumName, value] : names) {
                if (static_cast<std::int64_t>(value) == number) {
                    field = value;
                    return true;
                }
            }
            return false;
        };
        access.toText = [&field, names] {
            for (const auto& [enumName, value] : names) {
                if (value == field)
                    return std::string(enumName);
            }
            return std::to_string(static_cast<std::int64_t>(field));
        };
        return DebugConfigField(std::move(name), DebugFieldKind::Enum, std::move(access), std::move(markers));
    }

    const std::string& Name() const { return m_name; }
    DebugFieldKind Kind() const { return m_kind; }
    const std::vector<ConfigValueMetaData>& Markers() const { return m_markers; }

    std::string ToText() const;
    // False (and the field unchanged) when the text does not convert to the field's kind.
    bool SetFromText(std::string_view text) const;

    static std::string_view KindName(DebugFieldKind kind);

private:
    struct EnumAccess {
        std::function<bool(std::string_view)> setFromText;
        std::function<std::string()> toText;
    };
    using Target = std::variant<bool*, std::int32_t*, std::int64_t*, float*, double*, std::string*, EnumAccess>;

    DebugConfigField(std::string name, DebugFieldKind kind, Target target, std::vector<ConfigValueMetaData> markers)
        : m_name(std::move(name)), m_kind(kind), m_target(std::move(target)), m_markers(std::move(markers))
    {
    }

    static bool ParseInteger(std::string_view text, std::int64_t& out);

    std::string m_name;
    DebugFieldKind m_kind;
    Target m_target;
    std::vector<ConfigValueMetaData> m_markers;
};

} // namespace Quendle::Core::Settings

#endif
