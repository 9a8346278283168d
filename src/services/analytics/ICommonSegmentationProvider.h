#pragma once
// Adds the common attributes to an event that asks for them (Analytics::Send).

#include "services/analytics/AnalyticEvent.h"

namespace Quendle::Analytics {

class ICommonSegmentationProvider {
public:
    virtual ~ICommonSegmentationProvider() = default;
    virtual void AttachCommonSegmentationParams(AnalyticEvent& analyticEvent) = 0;
};

} // namespace Quendle::Analytics
