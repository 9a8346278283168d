/*
 * Connects the backend manager on this node at scene start, and records when that manager has
 * built its services. The checker puts itself in a file-wide pointer in Awake, which is how the
 * static query reaches it.
 */
#include "ui/flow/CorvaneServerSelector.h"

#include "backend/transport/CorvaneManager.h"
#include "engine/core/GameObject.h"

namespace {

CorvaneInitialisationChecker* s_checker = nullptr;

} // namespace

void CorvaneServerSelector::Start()
{
    if (!m_productionServer)
        m_productionServer = Quendle::Corvane::ConnectionConfig::Production();
    if (!m_qaServer)
        m_qaServer = Quendle::Corvane::ConnectionConfig::QA();
    if (auto* manager = gameObject().GetComponent<Quendle::Corvane::CorvaneManager>())
        manager->Connect(m_productionServer);
}

bool CorvaneInitialisationChecker::IsInitialised() { return s_checker != nullptr && s_checker->is_initialised; }

void CorvaneInitialisationChecker::OnCorvaneInitialised(Quendle::Corvane::CorvaneManager&) { is_initialised = true; }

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
    // The manager may outlive this component, so the callback holds a weak handle and does nothing
    // once the component is gone.
    Engine::Handle<CorvaneInitialisationChecker> self(this);
    manager->Initialised.Add([self](Quendle::Corvane::CorvaneManager& initialised) {
        if (CorvaneInitialisationChecker* checker = self.Get())
            checker->OnCorvaneInitialised(initialised);
    });
}

void CorvaneInitialisationChecker::OnDestroy()
{
    // An older checker destroyed after a newer one woke must not clear the newer one's
    // registration.
    if (s_checker == this)
        s_checker = nullptr;
}
