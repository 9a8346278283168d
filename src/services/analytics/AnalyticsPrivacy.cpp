#include "services/analytics/AnalyticsPrivacy.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Quendle::Analytics {

bool AnalyticsPrivacy::IsPrivateKey(std::string_view key)
{
    std::string lower;
    lower.reserve(key.size());
    for (const char c : key) {
        if (c != ' ' && c != '_' && c != '-')
            lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    for (const std::string_view part : {"token", "sessionid", "advertisingid", "advertizingid", "password", "secret"}) {
        if (lower.find(part) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace Quendle::Analytics
