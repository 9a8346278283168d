#include "ui/flow/CorvaneServerSelector.h"

#include "backend/transport/CorvaneManager.h"
#include "engine/core/GameObject.h"

namespace {

CorvaneInitialisationChecker* s_checker = nullptr;

} // namespace

void CorvaneServerSelector::BindMembers(Engine::TypeBinder<CorvaneServerSelector>& binder)
{
    binder.Field("m_productionServer", &CorvaneServerSelector::m_productionServer);
    binder.Field("m_qaServer", &CorvaneServerSelector::m_qaServer);
}

void CorvaneServerSelector::Start()
{
    if (auto* manager = gameObject().GetComponent<Quendle::Corvane::CorvaneManager>())
        manager->Connect(m_productionServer);
}

bool CorvaneInitialisationChecker::IsInitialised() { return s_checker != nullptr && s_checker->is_initialised; }

void CorvaneInitialisationChecker::Awake()
{
    s_checker = this;
    auto* manager = gameObject().GetComponent<Quendle::Corvane::CorvaneManager>();
    if (manager == nullptr)
        return;
    // The manager may have built its services before this component woke.
    if (manager->IsInitialised()) {
        is_initialised = true;
        return;
    }
    Engine::Handle<CorvaneInitialisationChecker> self(this);
    manager->Initialised.Add([self](Quendle::Corvane::CorvaneManager&) {
        if (CorvaneInitialisationChecker* checker = self.Get())
            checker->is_initialised = true;
    });
}

void CorvaneInitialisationChecker::OnDestroy()
{
    if (s_checker == this)
        s_checker = nullptr;
}
