/*
 * Forwards each dialog operation to a Java object and logs the errors the calls report. Initialise
 * has to run first, since it creates m_javaObject; the other operations check that object and
 * return early when it is not valid.
 */
#include "core/platform/AlertViewPlatform_Android.h"

#include "core/logging/Log.h"
#include "core/platform/AlertView.h"

namespace Quendle::Core::Platform {
namespace {

// Keeps an absent text apart from an empty one: nullopt becomes a Java null, while "" is still
// passed as a string.
Engine::NativeValue Text(const std::optional<std::string>& text)
{
    return text ? Engine::NativeValue(*text) : Engine::NativeValue(nullptr);
}

// Does nothing when the result carries no error, so callers can pass every result straight in.
void LogFailure(const Engine::NativeResult& result, std::string_view call)
{
    if (const auto& error = result.Error()) {
        Logging::Log::Error(AlertView::AlertViewCategory(), "AlertView: native {0} failed - {1}", std::string(call),
                            error->type + ": " + error->message);
    }
}

} // namespace

void AlertViewPlatform_Android::Initialise(const std::string& messageReceiver)
{
    m_javaObject = Engine::NativeObject::Create(c_className);
    if (!m_javaObject.IsValid()) {
        const auto& error = m_javaObject.Error();
        // The error itself may be absent, so "unknown" fills the message instead of reading an
        // empty value.
        Logging::Log::Error(AlertView::AlertViewCategory(), "AlertView: no native dialog - {0}",
                            error ? error->type + ": " + error->message : std::string("unknown"));
        return;
    }
    // The two arguments tell the Java side which scene object to address and which message to send
    // it with the answer.
    LogFailure(m_javaObject.Call("Initialise", {messageReceiver, std::string(AlertView::c_alertResponseMessage)}),
               "Initialise");
}

void AlertViewPlatform_Android::Show(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                     const std::optional<std::string>& button0,
                                     const std::optional<std::string>& button1,
                                     const std::optional<std::string>& button2, bool displayAlways)
{
    if (!m_javaObject.IsValid())
        return;
    // Arguments are matched by position, so missing buttons still take their place as nulls and
    // displayAlways stays sixth.
    LogFailure(
        m_javaObject.Call("Show", {Text(title), Text(message), Text(button0), Text(button1), Text(button2), displayAlways}),
        "Show");
}

bool AlertViewPlatform_Android::IsVisible()
{
    if (!m_javaObject.IsValid())
        return false;
    const Engine::NativeResult result = m_javaObject.Call("IsVisible");
    LogFailure(result, "IsVisible");
    // A result that holds no bool, as after a failed call, reads as not visible.
    return result.As<bool>().value_or(false);
}

void AlertViewPlatform_Android::Hide()
{
    if (!m_javaObject.IsValid())
        return;
    LogFailure(m_javaObject.Call("Hide"), "Hide");
}

void AlertViewPlatform_Android::Dispose() { m_javaObject.Reset(); }

} // namespace Quendle::Core::Platform
