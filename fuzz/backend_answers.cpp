// Backend answers and handshake addresses as a server (or whoever stands in its place)
// could send them: every input maps to a defined status, and the status of a success
// carries the decoded object.

#include "backend/transport/ServerAddress.h"
#include "backend/transport/WWWRequestManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Quendle::Corvane::Error;
    const auto outcome = Quendle::Corvane::WWWRequestManager::MapAnswer(std::span(data, size), 200);
    if (outcome.status.CorvaneError == Error::None && !outcome.response)
        std::abort();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (Quendle::Corvane::ServerAddress::IsAllowed(text, {"services.corvane.example"})) {
        const auto parts = Quendle::Corvane::ServerAddress::Parse(text);
        if (!parts || (parts->scheme != "https" && !Quendle::Corvane::ServerAddress::IsLoopbackHost(parts->host)))
            std::abort();
    }
    return 0;
}
