#pragma once
// Reads debug overrides from the default shared preferences (debug builds only); on the
// desktop that is the engine's second preferences store.
//
// By field kind: bool answers the stored bool, and nothing when the key holds no bool (a
// missing entry never turns a field to false); 32- and 64-bit integers, floats and text
// answer the stored text, or nothing; every other kind, enumerations included, answers
// nothing. The reader refers to the store, which must outlive it. Main thread only.

#ifndef NDEBUG

#include "core/config/DebugConfigReader.h"

namespace Engine {
class Preferences;
}

namespace Quendle::Core::Settings {

class DebugConfigReader_Android final : public IDebugConfigReader {
public:
    DebugConfigReader_Android();
    explicit DebugConfigReader_Android(Engine::Preferences& preferences) : m_preferences(&preferences) {}
    DebugConfigReader_Android(const DebugConfigReader_Android&) = delete;
    DebugConfigReader_Android& operator=(const DebugConfigReader_Android&) = delete;

    std::optional<std::string> Load(const DebugConfig::Value& value) override;

private:
    Engine::Preferences* m_preferences;
};

} // namespace Quendle::Core::Settings

#endif
