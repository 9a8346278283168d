#pragma once
// Common attributes from outside the analytics library: "CorvaneID" (the backend user's id,
// when a user service with a current user is registered) and "AdvertizingID" (the device's
// advertising id when tracking is allowed, else the text "null"). No state.

#include "services/analytics/ICommonSegmentationProvider.h"

namespace Quendle::Analytics {

class SystemSegmentationProvider final : public ICommonSegmentationProvider {
public:
    void AttachCommonSegmentationParams(AnalyticEvent& analyticEvent) override;
};

} // namespace Quendle::Analytics
