#pragma once
// Renders one format argument as text: its default text form, or with a format
// specifier in the conventions of a culture.
//
// Numbers take the standard specifiers D, X/x (integers and enums), F, N, P, G and
// R (floating point only), each optionally followed by a precision of at most two
// digits, and custom digit patterns built from 0 # . , % with quoted or escaped literal
// text. Floating-point values default to the shortest text that reads back to the same
// value ("0.1", "1E+15", "1E-05"). Text, bool, char and absent arguments ignore the
// specifier. A specifier the argument cannot take raises FormatError. Stateless;
// safe from any thread.

#include <string>
#include <string_view>

#include "core/pools/FormatArg.h"
#include "core/util/CultureInfo.h"

namespace Quendle::Core {

class ValueFormatter {
public:
    static void Append(std::string& out, const FormatArg& arg, std::string_view spec, const CultureInfo& culture);
};

} // namespace Quendle::Core
