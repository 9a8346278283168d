#pragma once
// The answer to a request to pre-load an advert.

namespace Quendle::Advertising {

enum class CacheAdResponse {
    SendingRequest = 0,         // a load was started now
    RequestStillInProgress = 1, // an earlier load is still running
    AdAlreadyCached = 2,        // an advert is ready
    NotSupported = 3,           // this network serves no such advert
};

} // namespace Quendle::Advertising
