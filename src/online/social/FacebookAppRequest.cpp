/*
 * Turns an invite's settings into the SDK's dialog arguments and opens the dialog. The constructor
 * chosen fixes AppRequestBehaviour; Dialog later switches on that value, not on which fields
 * happen to be filled; and Begin passes the result to the SDK together with the callback that
 * completes the request.
 */
#include "online/social/FacebookAppRequest.h"

#include "online/social/FacebookManager.h"

namespace Quendle::Social {

FacebookAppRequestConfig::FacebookAppRequestConfig(std::string message, OGActionType actionType, std::string objectId,
                                                   std::vector<std::string> to, std::string data, std::string title)
    : Message(std::move(message)),
      ActionType(actionType),
      ObjectId(std::move(objectId)),
      To(std::move(to)),
      Data(std::move(data)),
      FriendSelectorTitle(std::move(title)),
      AppRequestBehaviour(AppRequestType::TypedWithTo)
{
}

// Leaves To empty, since this shape narrows the recipients by filter. The filters and excludeIds
// arguments have the same type, so swapping them in a call still compiles.
FacebookAppRequestConfig::FacebookAppRequestConfig(std::string message, OGActionType actionType, std::string objectId,
                                                   std::vector<std::string> filters, std::vector<std::string> excludeIds,
                                                   std::optional<std::int32_t> maxRecipients, std::string data,
                                                   std::string title)
    : Message(std::move(message)),
      ActionType(actionType),
      ObjectId(std::move(objectId)),
      Filters(std::move(filters)),
      ExcludeIDs(std::move(excludeIds)),
      MaxRecipients(maxRecipients),
      Data(std::move(data)),
      FriendSelectorTitle(std::move(title)),
      AppRequestBehaviour(AppRequestType::TypedWithFilters)
{
}

// ActionType stays unset and ObjectId empty here; the UnTyped case in Dialog reads neither.
FacebookAppRequestConfig::FacebookAppRequestConfig(std::string message, std::vector<std::string> to,
                                                   std::vector<std::string> filters, std::vector<std::string> excludeIds,
                                                   std::optional<std::int32_t> maxRecipients, std::string data,
                                                   std::string title)
    : Message(std::move(message)),
      To(std::move(to)),
      Filters(std::move(filters)),
      ExcludeIDs(std::move(excludeIds)),
      MaxRecipients(maxRecipients),
      Data(std::move(data)),
      FriendSelectorTitle(std::move(title)),
      AppRequestBehaviour(AppRequestType::UnTyped)
{
}

FacebookAppRequestDialog FacebookAppRequestConfig::Dialog() const
{
    FacebookAppRequestDialog dialog;
    // The constructors set both optionals, even when given "", so the fallback matters only if one
    // of these public fields has been reset since.
    dialog.message = Message.value_or("");
    dialog.data = Data.value_or("");
    dialog.title = FriendSelectorTitle;
    // Just the chosen shape's fields are copied: with TypedWithTo, a Filters list filled in
    // afterwards does not reach the dialog. There is no default case, so a new shape without its
    // own case would carry only message, data and title.
    switch (AppRequestBehaviour) {
    case AppRequestType::TypedWithTo:
        dialog.shape = FacebookAppRequestDialog::Shape::TypedWithTo;
        dialog.actionType = ActionType;
        dialog.objectId = ObjectId;
        dialog.to = To;
        break;
    case AppRequestType::TypedWithFilters:
        dialog.shape = FacebookAppRequestDialog::Shape::TypedWithFilters;
        dialog.actionType = ActionType;
        dialog.objectId = ObjectId;
        dialog.filters = Filters;
        dialog.excludeIds = ExcludeIDs;
        dialog.maxRecipients = MaxRecipients;
        break;
    case AppRequestType::UnTyped:
        dialog.shape = FacebookAppRequestDialog::Shape::UnTyped;
        dialog.to = To;
        dialog.filters = Filters;
        dialog.excludeIds = ExcludeIDs;
        dialog.maxRecipients = MaxRecipients;
        break;
    }
    return dialog;
}

FacebookAppRequest::FacebookAppRequest(FacebookAppRequestConfig config, Callback onComplete)
    : FacebookRequest(RequestType::AppRequest, std::move(onComplete)), m_config(std::move(config))
{
}

void FacebookAppRequest::Begin(FacebookManager& manager)
{
    FacebookRequest::Begin(manager);
    // The dialog is built at this point from the request's own m_config, so later changes to the
    // caller's configuration object have no effect.
    manager.Sdk().AppRequest(m_config.Dialog(), CompleteWhenAnswered());
}

} // namespace Quendle::Social
