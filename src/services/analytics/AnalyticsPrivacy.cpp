#include "services/analytics/AnalyticsPrivacy.h"

#include <array>
#include <cstddef>
#include <string>

namespace Quendle::Analytics {

namespace {

// Byte to its folded form: ASCII letters lower-cased, the separators ' ', '_' and '-' to -1
// (left out), every other byte as it is.
constexpr std::array<short, 256> MakeFolding()
{
    std::array<short, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[static_cast<std::size_t>(byte)] = static_cast<short>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
    table[' '] = table['_'] = table['-'] = -1;
    return table;
}

constexpr std::array<short, 256> c_folding = MakeFolding();

// Whether `word` is spelt from `key[from]` on, separators skipped.
bool SpeltFrom(std::string_view key, std::size_t from, std::string_view word)
{
    std::size_t at = from;
    for (const char letter : word) {
        short fold = -1;
        while (at < key.size() && (fold = c_folding[static_cast<unsigned char>(key[at])]) < 0)
            ++at;
        if (at == key.size() || fold != letter)
            return false;
        ++at;
    }
    return true;
}

} // namespace

bool AnalyticsPrivacy::IsPrivateKey(std::string_view key)
{
    // One pass over the key, trying only the words that begin with the letter at hand.
    for (std::size_t i = 0; i < key.size(); ++i) {
        switch (c_folding[static_cast<unsigned char>(key[i])]) {
        case 't':
            if (SpeltFrom(key, i, "token"))
                return true;
            break;
        case 's':
            if (SpeltFrom(key, i, "sessionid") || SpeltFrom(key, i, "secret"))
                return true;
            break;
        case 'a':
            if (SpeltFrom(key, i, "advertisingid") || SpeltFrom(key, i, "advertizingid"))
                return true;
            break;
        case 'p':
            if (SpeltFrom(key, i, "password"))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace Quendle::Analytics
