#pragma once
// The number conventions text is formatted with: group and decimal separators, signs,
// the percent pattern and the digit grouping sizes.
//
// Invariant() is the fixed culture-independent set (',' groups, '.' decimals, "12.35 %").
// FromName reads a named culture's conventions from ICU's locale data. Current() is the
// culture the composite formatter renders with; it starts as the invariant culture and the
// game sets it from the device. Cultures are immutable values; Current() and SetCurrent
// may be called from any thread, and a reference from Current() stays valid for the life
// of the process.

#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Core {

class CultureInfo {
public:
    static const CultureInfo& Invariant();
    static const CultureInfo& Current();
    static void SetCurrent(const CultureInfo& culture);
    // The conventions of a culture name such as "es-ES" (POSIX forms like "es_ES.UTF-8" are
    // accepted too); nothing when the name is malformed or names no language with locale data.
    static std::optional<CultureInfo> FromName(std::string_view name);

    // Empty for the invariant culture, else the canonical tag ("es-ES").
    const std::string& Name() const { return m_name; }
    const std::string& GroupSeparator() const { return m_groupSeparator; }
    const std::string& DecimalSeparator() const { return m_decimalSeparator; }
    const std::string& NegativeSign() const { return m_negativeSign; }
    const std::string& PercentSymbol() const { return m_percentSymbol; }
    // Text placed before and after the digits of a percentage; a negative percentage is the
    // negative sign followed by the same layout.
    const std::string& PercentPrefix() const { return m_percentPrefix; }
    const std::string& PercentSuffix() const { return m_percentSuffix; }
    const std::string& NaNSymbol() const { return m_nanSymbol; }
    const std::string& PositiveInfinitySymbol() const { return m_positiveInfinity; }
    const std::string& NegativeInfinitySymbol() const { return m_negativeInfinity; }
    // Digits in the group next to the decimal separator, and in every group further left.
    int PrimaryGroupSize() const { return m_primaryGroupSize; }
    int SecondaryGroupSize() const { return m_secondaryGroupSize; }

private:
    CultureInfo() = default;

    std::string m_name;
    std::string m_groupSeparator = ",";
    std::string m_decimalSeparator = ".";
    std::string m_negativeSign = "-";
    std::string m_percentSymbol = "%";
    std::string m_percentPrefix;
    std::string m_percentSuffix = " %";
    std::string m_nanSymbol = "NaN";
    std::string m_positiveInfinity = "Infinity";
    std::string m_negativeInfinity = "-Infinity";
    int m_primaryGroupSize = 3;
    int m_secondaryGroupSize = 3;
};

} // namespace Quendle::Core
