/*
 * Copies format arguments into a list that owns its texts, whatever the source arguments referred
 * to.
 */
#include "text/localisation/ParameterList.h"

#include <string>

namespace Quendle::Localisation {

ParameterList OwnArguments(std::span<const Core::FormatArg> arguments)
{
    ParameterList owned;
    owned.reserve(arguments.size());
    for (const Core::FormatArg& argument : arguments) {
        // Text goes in as a temporary std::string so the list gets its own characters.
        if (argument.GetKind() == Core::FormatArg::Kind::Text)
            owned.emplace_back(std::string(argument.Text()));
        else
            owned.push_back(argument);
    }
    return owned;
}

} // namespace Quendle::Localisation
