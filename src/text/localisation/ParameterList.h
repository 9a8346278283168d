#pragma once
// Format arguments that a widget or value keeps for later translations. Text arguments are
// copied into the list (a FormatArg made from a string otherwise only refers to it), so the
// list stays valid after the caller's strings are gone. Copyable values.

#include "core/pools/FormatArg.h"

#include <span>
#include <vector>

namespace Quendle::Localisation {

using ParameterList = std::vector<Core::FormatArg>;

ParameterList OwnArguments(std::span<const Core::FormatArg> arguments);

} // namespace Quendle::Localisation
