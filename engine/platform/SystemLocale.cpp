/*
 * Reduces a POSIX locale name to a language and a locale string. Language and Locale both go
 * through Current, which takes the override when one is set and otherwise asks the environment,
 * then hands the name to Parse. Parse is plain text work that touches no shared state. The
 * override is process-wide and sits behind one mutex; the environment is read afresh on each call
 * that needs it, so nothing is cached.
 */
#include "engine/platform/SystemLocale.h"

#include <cstdlib>
#include <mutex>

namespace Engine {
namespace {

struct OverrideState {
    std::mutex mutex;
    std::optional<std::string> name;
};

OverrideState& Override()
{
    static OverrideState state;
    return state;
}

bool IsAsciiLetters(std::string_view text)
{
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

bool IsAsciiDigits(std::string_view text)
{
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string Cased(std::string_view text, bool upper)
{
    std::string out(text);
    for (char& c : out) {
        // Cased by ASCII arithmetic, so the result does not depend on the C library's current
        // locale.
        if (upper && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!upper && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string EnvironmentName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return {};
}

} // namespace

LocaleName SystemLocale::Parse(std::string_view posixName)
{
    const LocaleName english{"en", "en_US"};
    // Drop the codeset and the modifier: language[_territory][.codeset][@modifier].
    const std::string_view name = posixName.substr(0, posixName.find_first_of(".@"));
    const std::size_t separator = name.find('_');
    const std::string_view language = name.substr(0, separator);
    const std::string_view region = separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);

    // The length test turns away the empty name, "C" (one letter) and "POSIX" (five).
    if (language.size() < 2 || language.size() > 3 || !IsAsciiLetters(language)) {
        return english;
    }
    const std::string lower = Cased(language, false);
    if (separator == std::string_view::npos) {
        return {lower, lower};
    }
    // Regions are two letters or a three-digit area code ("es_419").
    const bool validRegion = (region.size() == 2 && IsAsciiLetters(region)) || (region.size() == 3 && IsAsciiDigits(region));
    // "es_" has a separator but an empty region, so it lands here and gives {"es", "es"}.
    if (!validRegion) {
        return {lower, lower};
    }
    return {lower, lower + "_" + Cased(region, true)};
}

LocaleName SystemLocale::Current()
{
    OverrideState& state = Override();
    std::lock_guard lock(state.mutex);
    // The conditional makes a temporary string that lives until Parse has returned, so the view
    // stays valid.
    return Parse(state.name ? *state.name : EnvironmentName());
}

std::string SystemLocale::Language()
{
    return Current().language;
}

std::string SystemLocale::Locale()
{
    return Current().locale;
}

void SystemLocale::SetOverride(std::optional<std::string> posixName)
{
    OverrideState& state = Override();
    std::lock_guard lock(state.mutex);
    state.name = std::move(posixName);
}

} // namespace Engine
