/*
 * Copies a feed configuration into the SDK's dialog arguments, completing the two web addresses on
 * the way, and opens the dialog.
 */
#include "online/social/FacebookFeedRequest.h"

#include "online/social/FacebookManager.h"

namespace Quendle::Social {

FacebookFeedRequest::FacebookFeedRequest(FacebookFeedConfig config, Callback onComplete)
    : FacebookRequest(RequestType::Feed, std::move(onComplete)), m_feedConfig(std::move(config))
{
}

std::string FacebookFeedRequest::AsWebAddress(const std::string& text)
{
    if (text.empty() || text.find("://") != std::string::npos)
        return text;
    return "https://" + text;
}

void FacebookFeedRequest::Begin(FacebookManager& manager)
{
    FacebookRequest::Begin(manager);
    FacebookFeedDialog dialog;
    dialog.toId = m_feedConfig.ToID;
    dialog.link = AsWebAddress(m_feedConfig.Link);
    dialog.linkName = m_feedConfig.LinkName;
    dialog.linkCaption = m_feedConfig.LinkCaption;
    dialog.linkDescription = m_feedConfig.LinkDescription;
    dialog.picture = AsWebAddress(m_feedConfig.PictureURL);
    // Unlike the link and the picture, the media source is passed on exactly as configured.
    dialog.mediaSource = m_feedConfig.MediaSource;
    manager.Sdk().FeedShare(dialog, CompleteWhenAnswered());
}

} // namespace Quendle::Social
