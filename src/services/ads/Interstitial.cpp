/*
 * Stores the advert's state before raising Finished, so handlers read the new value.
 */
#include "services/ads/Interstitial.h"

namespace Quendle::Advertising {

void Interstitial::SetState(AdState state)
{
    m_state = state;
    if (state == AdState::Finished && Finished.Count() > 0)
        Finished.Raise(this);
}

} // namespace Quendle::Advertising
