#pragma once
// The backend's player-to-player inbox as the leaderboards use it: a message to one user
// that also raises a push notification on that user's devices. Sending is fire and forget:
// no content, no deep link, no completion. Found on the backend's service registry.

#include "backend/services/OnlineService.h"

#include <cstdint>
#include <string>

namespace Quendle::Corvane::V1 {

class MessagingService : public OnlineService {
public:
    struct PushMessage {
        std::int64_t destinationUserId = 0;
        std::int32_t messageType = 0;
        double expirySeconds = 0.0;
        std::string pushTitle;
        std::string pushMessage;
    };

    virtual void SendUserMessageWithPush(const PushMessage& message) = 0;
};

} // namespace Quendle::Corvane::V1
