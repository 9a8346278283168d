/*
 * Takes the native dialog's answer as text, parses it strictly and passes the number to the alert
 * view it is hooked to. BindMembers ties message names to the handlers.
 */
#include "core/platform/AlertViewEventsComponent.h"

#include "core/logging/Log.h"
#include "core/platform/AlertView.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace Quendle::Core::Component {
namespace {

// The whole text as a decimal 32-bit integer (surrounding white space and a leading sign
// allowed), or an error.
std::int32_t ParseDecimal(std::string_view text)
{
    constexpr std::string_view c_whiteSpace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(c_whiteSpace);
    // Text made up only of white space becomes empty here and is rejected below.
    if (first != std::string_view::npos)
        text = text.substr(first, text.find_last_not_of(c_whiteSpace) - first + 1);
    else
        text = {};
    // std::from_chars accepts a leading minus but not a plus, so " +2 " is cut down to "2" first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text rejects trailing characters, as in "1x"; a value
    // beyond 32 bits sets error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("the alert response is not a decimal integer: \"" + std::string(text) + "\"");
    return value;
}

} // namespace

void AlertViewEventsComponent::BindMembers(Engine::TypeBinder<AlertViewEventsComponent>& binder)
{
    binder.Method("OnAlertResponse", &AlertViewEventsComponent::OnAlertResponse);
    binder.Method("OnWebViewLoaded", &AlertViewEventsComponent::OnWebViewLoaded);
}

void AlertViewEventsComponent::OnAlertResponse(const std::string& response)
{
    Logging::Log::Info(AlertView::AlertViewCategory(), "OnAlertResponse");
    // Parsed before the null check, so malformed text throws even after the alert view has gone.
    const std::int32_t code = ParseDecimal(response);
    if (m_alertView != nullptr)
        m_alertView->OnResponseCode(code);
}

} // namespace Quendle::Core::Component
