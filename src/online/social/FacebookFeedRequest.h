#pragma once
// A feed post. Begin reads the link and the picture address as web addresses (a text
// without a scheme is taken as https) and opens the SDK's feed-share dialog with the
// recipient, the link, its name, caption and description, the picture and the media
// source (the action, the reference and the properties are not sent); its answer
// completes the request. Main thread only.

#include "online/social/FacebookRequest.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Social {

struct FacebookFeedConfig {
    std::string ToID;
    std::string Link;
    std::string LinkName;
    std::string LinkCaption;
    std::string LinkDescription;
    std::string PictureURL;
    std::string MediaSource;
    std::string ActionName;
    std::string ActionLink;
    std::string Reference;
    std::optional<std::map<std::string, std::vector<std::string>>> Properties;
};

class FacebookFeedRequest final : public FacebookRequest {
public:
    FacebookFeedRequest(FacebookFeedConfig config, Callback onComplete);

    void Begin(FacebookManager& manager) override;

    const FacebookFeedConfig& Config() const { return m_feedConfig; }
    // "" stays ""; a text without "scheme://" becomes "https://" + text.
    static std::string AsWebAddress(const std::string& text);

private:
    FacebookFeedConfig m_feedConfig;
};

} // namespace Quendle::Social
