#pragma once
// A text key with optional format arguments that becomes its translation on demand, through
// the localisation manager (created on first use). Made implicitly from a key. A copyable
// value; text arguments are kept as copies. Main thread only.

#include "text/localisation/ParameterList.h"

#include <optional>
#include <string>

namespace Quendle::Localisation {

class LocalisedValue {
public:
    LocalisedValue(std::string key);
    LocalisedValue(const char* key);
    LocalisedValue(std::string key, const ParameterList& values);

    const std::string& Key() const noexcept { return m_key; }
    // None when the value was made without arguments (the text is then not formatted).
    const std::optional<ParameterList>& Params() const noexcept { return m_values; }

    // The translation, formatted with the arguments when there are any; "#" + key when no
    // string set holds the key or no manager can be had.
    std::string ToString() const;
    bool IsValid() const noexcept { return !m_key.empty(); }

    operator std::string() const { return ToString(); }

private:
    std::string m_key;
    std::optional<ParameterList> m_values;
};

} // namespace Quendle::Localisation
