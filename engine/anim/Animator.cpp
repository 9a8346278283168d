/*
 * Advances time, picks transitions, writes the pose and then fires events, in that order, so a
 * handler called from an event sees the pose of the same update. Playback state lives in two
 * records, the current state and the fade target, and both index into the controller's state list.
 * Every state change raises a shared generation counter, which lets an event loop notice that a
 * handler has moved the animator on. Binding of properties to objects is lazy: a reset only marks
 * it stale, and the next pose write or fade start does the lookup. Handlers may re-enter or
 * destroy the animator, so event delivery works on local copies and comes last.
 */
#include "engine/anim/Animator.h"

#include "engine/assets/AnimatorGraphLoader.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace Engine {
namespace {

// Whether an argument's kind is the one a method takes.
bool ArgumentFits(ArgumentKind kind, const ArgumentValue& value) noexcept
{
    // The match is exact, with no conversion: an int argument does not fit a method taking a
    // float, and a method without a parameter accepts only an event that carries no argument.
    switch (kind) {
    case ArgumentKind::None:
        return std::holds_alternative<std::monostate>(value);
    case ArgumentKind::Int:
        return std::holds_alternative<int>(value);
    case ArgumentKind::Float:
        return std::holds_alternative<float>(value);
    case ArgumentKind::String:
        return std::holds_alternative<std::string>(value);
    case ArgumentKind::Bool:
        return std::holds_alternative<bool>(value);
    }
    return false;
}

// A loop pass beyond this many in one update is not fired again (a stalled frame).
constexpr float c_maxPassesPerUpdate = 64.0f;

} // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) : m_controller(std::move(controller))
{
    // Fills the parameter values and enters the default state right away, so parameters can be set
    // before the first update. Binding to objects is left until it is needed.
    ResetState();
}

void Animator::BindMembers(TypeBinder<Animator>& binder)
{
    binder.Field("m_speed", &Animator::m_speed);
    // Goes through the setter rather than the field, because a new graph also needs its values and
    // playback state rebuilt.
    binder.Field("controller", &Animator::SetController);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    m_controller = std::move(controller);
    // Runs even if the same graph is passed again: the parameter values and state indices belong
    // to one graph and must never outlive a switch to another.
    ResetState();
}

bool Animator::SetTrigger(std::string_view name)
{
    return Write(name, AnimatorParameterKind::Trigger, true);
}

bool Animator::ResetTrigger(std::string_view name)
{
    return Write(name, AnimatorParameterKind::Trigger, false);
}

bool Animator::GetTrigger(std::string_view name) const
{
    std::size_t index = 0;
    // The null test must come first: index is only meaningful, and the value only known to hold a
    // bool, once the lookup has succeeded.
    return Parameter(name, AnimatorParameterKind::Trigger, index) != nullptr && std::get<bool>(m_values[index]);
}

bool Animator::ConsumeTrigger(std::string_view name)
{
    std::size_t index = 0;
    if (Parameter(name, AnimatorParameterKind::Trigger, index) == nullptr)
        return false;
    // Read before clearing, so the caller learns whether the trigger was set. A second call in a
    // row answers false.
    const bool wasSet = std::get<bool>(m_values[index]);
    m_values[index] = false;
    return wasSet;
}

bool Animator::SetBool(std::string_view name, bool value)
{
    return Write(name, AnimatorParameterKind::Bool, value);
}

bool Animator::GetBool(std::string_view name) const
{
    std::size_t index = 0;
    return Parameter(name, AnimatorParameterKind::Bool, index) != nullptr && std::get<bool>(m_values[index]);
}

bool Animator::SetInteger(std::string_view name, int value)
{
    return Write(name, AnimatorParameterKind::Int, value);
}

int Animator::GetInteger(std::string_view name) const
{
    std::size_t index = 0;
    return Parameter(name, AnimatorParameterKind::Int, index) != nullptr ? std::get<int>(m_values[index]) : 0;
}

bool Animator::SetFloat(std::string_view name, float value)
{
    return Write(name, AnimatorParameterKind::Float, value);
}

float Animator::GetFloat(std::string_view name) const
{
    std::size_t index = 0;
    return Parameter(name, AnimatorParameterKind::Float, index) != nullptr ? std::get<float>(m_values[index]) : 0.0f;
}

bool Animator::SetSpeed(float speed)
{
    // Zero is accepted and freezes state time, while a running fade still advances because it does
    // not use this factor. Negative speeds are refused since event windows assume that time only
    // moves forward.
    if (!std::isfinite(speed) || speed < 0.0f) {
        Console::Warning("Animator on '" + gameObject().name() + "': refused speed " + std::to_string(speed));
        return false;
    }
    m_speed = speed;
    return true;
}

bool Animator::CrossFade(std::string_view state, float seconds)
{
    const std::optional<std::size_t> target = m_controller ? m_controller->FindState(state) : std::nullopt;
    if (!target.has_value()) {
        Console::Warning("Animator on '" + gameObject().name() + "': no state '" + std::string(state) + "'");
        return false;
    }
    // Written as a negated comparison so that NaN also lands here. Zero, negative and non-finite
    // durations all mean an immediate switch, which also drops a running fade.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        m_next = {};
        Enter(m_current, *target);
        return true;
    }
    BeginFade(*target, seconds);
    return true;
}

std::string_view Animator::CurrentState() const noexcept
{
    // Noexcept, so the index is checked against the state list before it is used.
    if (!m_controller || !m_current.state.has_value() || *m_current.state >= m_controller->states().size())
        return {};
    return m_controller->states()[*m_current.state].name;
}

std::string_view Animator::NextState() const noexcept
{
    if (!m_controller || !m_next.state.has_value())
        return {};
    return m_controller->states()[*m_next.state].name;
}

float Animator::NormalizedTime() const noexcept
{
    const float length = ClipLength(m_current);
    // Play time is not wrapped or clamped, so this can exceed 1: 5 seconds into a 2-second clip
    // gives 2.5. A clip of zero length counts as finished, which also avoids dividing by zero.
    return length > 0.0f ? m_current.time / length : 1.0f;
}

float Animator::ClipLength(const Playback& playback) const noexcept
{
    if (!m_controller || !playback.state.has_value())
        return 0.0f;
    const AnimationClip* clip = m_controller->states()[*playback.state].clip.get();
    return clip != nullptr ? clip->length() : 0.0f;
}

void Animator::Enter(Playback& playback, std::size_t state)
{
    playback.state = state;
    playback.time = 0.0f;
    playback.fired = 0.0f;
    // Makes the first event window include its start, so events at time 0 fire once on entry.
    playback.fresh = true;
    ++m_generation;
    // Targets that were missing earlier get one more lookup at the next pose write, in case they
    // have been created since.
    m_bindMissing = true;
}

void Animator::EnsureBound()
{
    // Needs a controller. A full bind wins over a retry, because it covers the missing slots as
    // well.
    if (!m_bound || m_slots.size() != m_controller->slots().size())
        BindSlots(false);
    else if (m_bindMissing)
        BindSlots(true);
}

void Animator::BeginFade(std::size_t target, float seconds)
{
    // Must precede the reads below: until the slots are bound there are no objects to read
    // starting values from.
    EnsureBound();
    // What the target keys starts from where it stands now.
    const std::vector<std::uint32_t>& slots = m_controller->states()[target].trackSlots;
    for (std::uint32_t slot : slots) {
        if (Object* object = SlotTarget(slot))
            m_controller->slots()[slot].property->read(*object, m_slots[slot].from.data());
    }
    Enter(m_next, target);
    m_fadeLength = seconds;
    m_fadeTime = 0.0f;
}

void Animator::Update(float deltaSeconds)
{
    // Zero is a valid step: transitions are still tried, the pose is written, and a freshly
    // entered state can still fire its time-0 events.
    if (!m_controller || !std::isfinite(deltaSeconds) || deltaSeconds < 0.0f)
        return;
    // Handlers called from here may replace the graph; keep this one alive meanwhile.
    const std::shared_ptr<const AnimatorController> controller = m_controller;
    if (controller->states().empty())
        return;
    if (!m_current.state.has_value())
        ResetState();
    // Windows belong to one update. They are collected below while states change and are fired
    // only at the end.
    m_windowCount = 0;

    const auto speedOf = [&](const Playback& playback) {
        return m_speed * controller->states()[*playback.state].speed;
    };
    // With a step of 0.1, an animator speed of 2 and a state speed of 0.5, the state advances by
    // 0.1; at a state speed of 1 it would advance by 0.2.
    m_current.time += deltaSeconds * speedOf(m_current);
    if (m_next.state.has_value()) {
        m_next.time += deltaSeconds * speedOf(m_next);
        m_fadeTime += deltaSeconds;
        if (m_fadeTime >= m_fadeLength) {
            // The outgoing state has already advanced this step, so its last crossed events must
            // be queued before its record is overwritten.
            QueueEvents(m_current);
            // Copies the fired mark along with the time, so events the target already fired during
            // the fade do not fire again.
            m_current = m_next;
            m_next = {};
            ++m_generation;
        }
    }
    if (!m_next.state.has_value()) {
        // The limit ends a cycle of zero-duration transitions whose conditions keep holding. The
        // loop also stops when a fade starts, since that answers false.
        for (std::size_t taken = 0; taken < c_maxTransitionsPerUpdate; ++taken) {
            if (!TryTransitions())
                break;
        }
    }
    Apply();
    QueueEvents(m_current);
    if (m_next.state.has_value())
        QueueEvents(m_next);
    // Must stay the last step: a handler may have destroyed this animator, so no member may be
    // touched afterwards.
    FireEvents();
}

bool Animator::TryTransitions()
{
    const std::vector<AnimatorTransition>& transitions = m_controller->transitions();
    // The first pass tries transitions that have no source state, the second those leaving the
    // current state. An any-state transition therefore wins over one from the current state
    // wherever it stands in the list; within a pass, list order decides.
    for (int pass = 0; pass < 2; ++pass) {
        const bool anyState = pass == 0;
        for (const AnimatorTransition& transition : transitions) {
            if (transition.fromIndex.has_value() == anyState)
                continue;
            if (!anyState && *transition.fromIndex != *m_current.state)
                continue;
            // Without this, an any-state transition whose conditions stay true would restart its
            // own target over and over.
            if (anyState && !transition.toSelf && transition.toIndex == *m_current.state)
                continue;
            // Since normalized time keeps growing, an exit time of 0.75 is met from 75% of the
            // first pass onwards, not just once per loop. A state without a clip reads as 1, so
            // exit times up to 1 pass at once.
            if (transition.exitTime.has_value() && NormalizedTime() < *transition.exitTime)
                continue;
            if (!ConditionsHold(transition))
                continue;
            // Triggers are cleared only after every test has passed, so a transition that fails a
            // later condition leaves them set. Clearing before the state changes keeps one trigger
            // from driving a second transition in the same update.
            for (const AnimatorCondition& condition : transition.conditions) {
                if (m_controller->parameters()[condition.parameterIndex].kind == AnimatorParameterKind::Trigger)
                    m_values[condition.parameterIndex] = false;
            }
            // Answering false after starting a fade tells the caller to stop trying, as no
            // transitions are taken while a fade runs.
            if (transition.duration > 0.0f) {
                BeginFade(transition.toIndex, transition.duration);
                return false;
            }
            // The state left at once still shows where it ended.
            Apply();
            // Has to come before entering the target, which resets the time and fired mark and
            // would lose the events crossed in this step.
            QueueEvents(m_current);
            Enter(m_current, transition.toIndex);
            return true;
        }
    }
    return false;
}

bool Animator::ConditionsHold(const AnimatorTransition& transition) const
{
    // All conditions must hold, and an empty list holds, which leaves the exit time alone to
    // decide. The mode must suit the parameter's kind, because std::get throws on a variant
    // holding another type.
    for (const AnimatorCondition& condition : transition.conditions) {
        const AnimatorValue& value = m_values[condition.parameterIndex];
        bool holds = false;
        switch (condition.mode) {
        case ConditionMode::If:
            holds = std::get<bool>(value);
            break;
        case ConditionMode::IfNot:
            holds = !std::get<bool>(value);
            break;
        case ConditionMode::Equals:
            holds = static_cast<float>(std::get<int>(value)) == condition.threshold;
            break;
        case ConditionMode::NotEqual:
            holds = static_cast<float>(std::get<int>(value)) != condition.threshold;
            break;
        case ConditionMode::Greater:
        case ConditionMode::Less: {
            // These two modes take int and float parameters alike. Both comparisons are strict, so
            // a value equal to the threshold satisfies neither.
            const float number = std::holds_alternative<int>(value) ? static_cast<float>(std::get<int>(value))
                                                                    : std::get<float>(value);
            holds = condition.mode == ConditionMode::Greater ? number > condition.threshold
                                                              : number < condition.threshold;
            break;
        }
        }
        if (!holds)
            return false;
    }
    return true;
}

void Animator::BindSlots(bool missingOnly)
{
    const std::size_t count = m_controller ? m_controller->slots().size() : 0;
    // A changed slot count means the old entries no longer line up with the graph, so all are
    // replaced, including their warned flags, and a retry becomes a full bind.
    if (m_slots.size() != count) {
        m_slots.assign(count, Slot{});
        missingOnly = false;
    }
    m_bound = true;
    // Cleared even if some targets stay missing, so the search is repeated on the next state entry
    // and not on every frame.
    m_bindMissing = false;
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = m_slots[i];
        // An object destroyed since the last bind also reads as null here, so its slot is looked
        // up again.
        if (missingOnly && slot.target.Get() != nullptr)
            continue;
        const AnimatorSlot& what = m_controller->slots()[i];
        GameObject* node = what.path.empty() ? &gameObject() : gameObject().Find(what.path);
        Object* target = node;
        if (node != nullptr && !what.component.empty()) {
            // The node alone is not enough when a component is named; the slot stays empty unless
            // one with exactly that full type name is found.
            target = nullptr;
            for (Component* component : node->GetComponents<Component>()) {
                if (component->FullTypeName() == what.component) {
                    target = component;
                    break;
                }
            }
        }
        slot.target = target;
        // The flag survives a rebind with the same number of slots, which keeps repeated
        // activations from logging the same missing target again.
        if (target == nullptr && !slot.warned) {
            slot.warned = true;
            Console::Warning("Animator on '" + gameObject().name() + "': nothing to animate at '" + what.path + "'" +
                             (what.component.empty() ? std::string() : " (" + what.component + ")") +
                             " for '" + what.property->name + "'");
        }
    }
}

Object* Animator::SlotTarget(std::size_t slot)
{
    return slot < m_slots.size() ? m_slots[slot].target.Get() : nullptr;
}

void Animator::Apply()
{
    EnsureBound();
    const std::vector<AnimatorStateInfo>& states = m_controller->states();
    const AnimatorStateInfo& current = states[*m_current.state];
    const AnimatorStateInfo* next = m_next.state.has_value() ? &states[*m_next.state] : nullptr;
    // Fade progress, clamped to the range 0 to 1: 0.25 seconds into a 1-second fade gives 0.25.
    const float weight = next != nullptr && m_fadeLength > 0.0f ? std::clamp(m_fadeTime / m_fadeLength, 0.0f, 1.0f)
                                                                : 1.0f;
    ChannelValues values{};
    ChannelValues target{};

    if (current.clip) {
        const float time = current.clip->LocalTime(m_current.time);
        const std::vector<AnimationTrack>& tracks = current.clip->tracks();
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            // Track i of a clip and entry i of the state's slot list belong together; the slot
            // number is what lets tracks of different clips be recognised as the same property.
            const std::uint32_t slot = current.trackSlots[i];
            // During a fade, slots the target keys are written below.
            if (next != nullptr && next->clip &&
                std::find(next->trackSlots.begin(), next->trackSlots.end(), slot) != next->trackSlots.end())
                continue;
            Object* object = SlotTarget(slot);
            if (object == nullptr)
                continue;
            tracks[i].Sample(time, values.data());
            tracks[i].binding->write(*object, values.data());
        }
    }
    // When the target has no clip, the current clip has already been written in full above and
    // there is nothing to blend towards.
    if (next == nullptr || !next->clip)
        return;
    const float nextTime = next->clip->LocalTime(m_next.time);
    const float currentTime = current.clip ? current.clip->LocalTime(m_current.time) : 0.0f;
    const std::vector<AnimationTrack>& tracks = next->clip->tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::uint32_t slot = next->trackSlots[i];
        Object* object = SlotTarget(slot);
        if (object == nullptr)
            continue;
        const AnimatedProperty& property = *tracks[i].binding;
        tracks[i].Sample(nextTime, target.data());
        if (!property.discrete) {
            // Start from the value captured when the fade began. If the current clip keys the same
            // slot, its sample at the present time replaces it below, so the outgoing motion keeps
            // running during the fade.
            values = m_slots[slot].from;
            if (current.clip) {
                const auto& slots = current.trackSlots;
                const auto found = std::find(slots.begin(), slots.end(), slot);
                if (found != slots.end())
                    current.clip->tracks()[static_cast<std::size_t>(found - slots.begin())].Sample(currentTime,
                                                                                                  values.data());
            }
            // Linear per channel: from 2 towards 10 at weight 0.25 gives 2 + 8 * 0.25 = 4.
            for (std::size_t c = 0; c < property.channels; ++c)
                target[c] = values[c] + (target[c] - values[c]) * weight;
        }
        property.write(*object, target.data());
    }
}

void Animator::QueueEvents(Playback& playback)
{
    // The array has room for the worst case: one window for a completed fade, eight for states
    // left at once, and one for the state that remains. A fade started after seven immediate
    // transitions needs the same ten.
    if (!playback.state.has_value() || m_windowCount >= m_windows.size())
        return;
    const AnimationClip* clip = m_controller->states()[*playback.state].clip.get();
    // A step of zero length adds a window only for a freshly entered state. The raw clip pointer
    // stays valid because the update holds the controller until the events have fired.
    if (clip != nullptr && !clip->events().empty() && (playback.time > playback.fired || playback.fresh))
        m_windows[m_windowCount++] = {clip, playback.fired, playback.time, playback.fresh};
    // Moves on even when no window was added, so the next window starts where this one ended.
    playback.fired = playback.time;
    playback.fresh = false;
}

void Animator::FireEvents()
{
    if (m_windowCount == 0)
        return;
    // A handler may update this animator again; work on this update's windows.
    const std::array<EventWindow, c_maxTransitionsPerUpdate + 2> windows = m_windows;
    const std::size_t count = m_windowCount;
    m_windowCount = 0;
    // Taken after all of this update's own state changes, so a later difference can only come from
    // a handler.
    const std::size_t generation = m_generation;

    for (std::size_t w = 0; w < count; ++w) {
        const EventWindow& window = windows[w];
        const AnimationClip& clip = *window.clip;
        const float length = clip.length();
        // Passes of the clip this window covers; a non-looping clip has one.
        float firstPass = 0.0f;
        float lastPass = 0.0f;
        if (clip.loop() && length > 0.0f) {
            // For a 2-second clip and a window from 1.5 to 4.5, the passes are 0 to 2. An event at
            // 0.5 then falls at 0.5, 2.5 and 4.5, and the last two fire.
            firstPass = std::floor(window.from / length);
            lastPass = std::min(std::floor(window.to / length), firstPass + c_maxPassesPerUpdate);
        }
        for (float pass = firstPass; pass <= lastPass; pass += 1.0f) {
            const float offset = pass * length;
            for (const AnimationEvent& event : clip.events()) {
                // An event past a shortened length is never reached; in a looping clip it would
                // otherwise fire during a later pass.
                if (event.time > length)
                    continue;
                const float at = event.time + offset;
                // The start is normally excluded because the previous window included it as its
                // end. Only a fresh state includes it.
                const bool after = window.inclusive ? at >= window.from : at > window.from;
                if (!after || at > window.to)
                    continue;
                // The order matters: when delivery answers false the animator is gone, and the
                // generation must not be read.
                if (!Deliver(event) || m_generation != generation)
                    return;
            }
        }
    }
}

bool Animator::Deliver(const AnimationEvent& event)
{
    // Reads as null once this animator is destroyed, which is how the loop below can tell after
    // each handler.
    const Handle<Animator> self(*this);
    GameObject& object = gameObject();
    if (object.ComponentCount() != m_receiverCount) {
        m_receivers.clear();
        for (Component* component : object.GetComponents<Component>())
            m_receivers.emplace_back(component);
        m_receiverCount = m_receivers.size();
    }
    bool delivered = false;
    // Indexed rather than iterated, since a handler that causes another delivery may rebuild this
    // list during the loop.
    for (std::size_t i = 0; i < m_receivers.size(); ++i) {
        Component* component = m_receivers[i].Get();
        if (component == nullptr)
            continue;
        const MethodBinding* method = component->GetType().FindMethod(event.method);
        if (method == nullptr || !ArgumentFits(method->kind, event.argument))
            continue;
        // Set before the call, so a handler that throws still counts as a receiver and no
        // missing-receiver warning follows.
        delivered = true;
        const Handle<Component> receiver = m_receivers[i];
        try {
            method->call(*component, event.argument);
        } catch (const std::exception& error) {
            Console::Error("Animation event " + std::string(component->TypeName()) + "." + event.method + " on '" +
                           object.name() + "' failed: " + error.what());
        } catch (...) {
            Console::Error("Animation event " + std::string(component->TypeName()) + "." + event.method + " on '" +
                           object.name() + "' failed");
        }
        // The handler may have destroyed this animator or its object.
        if (self.Get() == nullptr)
            return false;
    }
    if (!delivered)
        Console::Warning("Animator on '" + object.name() + "': no component takes the event '" + event.method + "'");
    return true;
}

void Animator::ResetState()
{
    m_values.clear();
    m_current = {};
    m_next = {};
    m_fadeTime = 0.0f;
    m_fadeLength = 0.0f;
    // The slots themselves are kept; the next use sees this flag and looks up every target again.
    m_bound = false;
    // Counted even without a controller, so events still waiting from the old graph are dropped.
    ++m_generation;
    if (!m_controller)
        return;
    // Values are stored in the order of the graph's parameters, so one index serves both lists.
    for (const AnimatorParameter& parameter : m_controller->parameters())
        m_values.push_back(parameter.defaultValue);
    if (!m_controller->states().empty())
        Enter(m_current, m_controller->defaultState());
}

void Animator::Rebind()
{
    ResetState();
    // Binds now instead of at the next update, so missing targets are logged during this call.
    if (m_controller)
        BindSlots(false);
}

void Animator::OnEnable()
{
    // Only set when the whole object was deactivated, so enabling just the component resumes where
    // it stopped.
    if (m_rebindOnEnable) {
        m_rebindOnEnable = false;
        ResetState();
    }
    // The check prevents a second registration, which would advance the animator twice per frame.
    // The handler holds a handle, not a raw pointer.
    if (!m_frameHook.has_value())
        m_frameHook = Runtime::Instance().AddAnimationHandler([self = Handle<Animator>(*this)] {
            // An animator destroyed earlier in the same step reads as empty here.
            if (Animator* animator = self.Get())
                animator->Update(Time::deltaTime());
        });
}

void Animator::OnDisable()
{
    // An inactive object here means the object or a parent was switched off, not just this
    // component, and only that case asks for a reset.
    if (!gameObject().ActiveInHierarchy())
        m_rebindOnEnable = true;
    Unhook();
}

void Animator::OnDestroy()
{
    Unhook();
}

void Animator::Unhook()
{
    if (m_frameHook.has_value()) {
        // The token is dropped even if there is no runtime left to remove it from, so calling this
        // from both disable and destroy does no harm.
        if (Runtime* runtime = Runtime::Current())
            runtime->RemoveAnimationHandler(*m_frameHook);
        m_frameHook.reset();
    }
}

const AnimatorParameter* Animator::Parameter(std::string_view name, AnimatorParameterKind kind,
                                             std::size_t& index) const
{
    // Without a controller this takes the same path as an unknown name. The index is written only
    // on success.
    const std::optional<std::size_t> found = m_controller ? m_controller->FindParameter(name) : std::nullopt;
    if (!found.has_value()) {
        Console::Warning("Animator on '" + gameObject().name() + "': no parameter '" + std::string(name) + "'");
        return nullptr;
    }
    const AnimatorParameter& parameter = m_controller->parameters()[*found];
    if (parameter.kind != kind) {
        Console::Warning("Animator on '" + gameObject().name() + "': parameter '" + std::string(name) + "' is a " +
                         std::string(AnimatorParameterKindName(parameter.kind)) + ", not a " +
                         std::string(AnimatorParameterKindName(kind)));
        return nullptr;
    }
    if (*found >= m_values.size())
        return nullptr;
    index = *found;
    return &parameter;
}

bool Animator::Write(std::string_view name, AnimatorParameterKind kind, AnimatorValue value)
{
    std::size_t index = 0;
    if (Parameter(name, kind, index) == nullptr)
        return false;
    // Callers pass a value of the type that belongs to the checked kind, bool for triggers too;
    // the getters and conditions rely on this when they read the variant.
    m_values[index] = value;
    return true;
}

} // namespace Engine
