/*
 * Answers the stored text for one settings field, choosing the preferences lookup by the field's
 * kind; kinds without a lookup here answer nothing.
 */
#ifndef NDEBUG

#include "core/config/DebugConfigReader_Android.h"

#include "engine/platform/Preferences.h"

namespace Quendle::Core::Settings {

DebugConfigReader_Android::DebugConfigReader_Android() : m_preferences(&Engine::Preferences::DefaultShared()) {}

std::optional<std::string> DebugConfigReader_Android::Load(const DebugConfig::Value& value)
{
    const std::string key = value.Key();
    switch (value.Variable.Kind()) {
    case DebugFieldKind::Bool: {
        if (!m_preferences->HasKey(key))
            return std::nullopt;
        // A key holding another type reads as either default; only a stored bool answers.
        const bool whenFalse = m_preferences->GetBool(key, false);
        if (whenFalse != m_preferences->GetBool(key, true))
            return std::nullopt;
        // These are the spellings a bool DebugConfigField converts back from text.
        return whenFalse ? "true" : "false";
    }
    case DebugFieldKind::Int32:
    case DebugFieldKind::Int64:
    case DebugFieldKind::Float:
    case DebugFieldKind::String:
        return m_preferences->FindString(key);
    case DebugFieldKind::Double:
    case DebugFieldKind::Enum:
        return std::nullopt;
    }
    // Reached only if Kind() holds no named enumerator. The switch has no default label, so a
    // compiler can warn when a new kind is not listed.
    return std::nullopt;
}

} // namespace Quendle::Core::Settings

#endif
