#pragma once
// An app request (an invite): the dialog in one of three shapes, set by the constructor of
// its configuration. Begin opens the SDK's app-request dialog with the configuration's
// values; its answer completes the request. Main thread only.

#include "online/social/FacebookRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Social {

class FacebookAppRequestConfig {
public:
    enum class AppRequestType : std::int32_t { TypedWithTo = 0, TypedWithFilters = 1, UnTyped = 2 };

    // TypedWithTo.
    FacebookAppRequestConfig(std::string message, OGActionType actionType, std::string objectId,
                             std::vector<std::string> to, std::string data, std::string title);
    // TypedWithFilters.
    FacebookAppRequestConfig(std::string message, OGActionType actionType, std::string objectId,
                             std::vector<std::string> filters, std::vector<std::string> excludeIds,
                             std::optional<std::int32_t> maxRecipients, std::string data, std::string title);
    // UnTyped.
    FacebookAppRequestConfig(std::string message, std::vector<std::string> to, std::vector<std::string> filters,
                             std::vector<std::string> excludeIds, std::optional<std::int32_t> maxRecipients,
                             std::string data, std::string title);

    // Missing values read as none (the message and the data are checked by the manager).
    std::optional<std::string> Message;
    std::optional<OGActionType> ActionType;
    std::string ObjectId;
    std::vector<std::string> To;
    std::vector<std::string> Filters;
    std::vector<std::string> ExcludeIDs;
    std::optional<std::int32_t> MaxRecipients;
    std::optional<std::string> Data;
    std::string FriendSelectorTitle;
    AppRequestType AppRequestBehaviour;

    // The SDK dialog's arguments for this shape.
    FacebookAppRequestDialog Dialog() const;
};

class FacebookAppRequest final : public FacebookRequest {
public:
    FacebookAppRequest(FacebookAppRequestConfig config, Callback onComplete);

    void Begin(FacebookManager& manager) override;

    const FacebookAppRequestConfig& Config() const { return m_config; }

private:
    FacebookAppRequestConfig m_config;
};

} // namespace Quendle::Social
