/*
 * Raises a banner's own events, passing the banner itself so that one handler can serve several
 * banners.
 */
#include "services/ads/Banner.h"

namespace Quendle::Advertising {

void Banner::InvokeShown()
{
    if (OnShown.Count() > 0)
        OnShown.Raise(this);
}

void Banner::InvokeFailedToShow()
{
    if (OnFailedToShow.Count() > 0)
        OnFailedToShow.Raise(this);
}

void Banner::InvokeDestroyed()
{
    if (OnDestroyed.Count() > 0)
        OnDestroyed.Raise(this);
}

} // namespace Quendle::Advertising
