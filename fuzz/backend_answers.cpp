// Backend answers and handshake addresses as a server (or whoever stands in its place)
// could send them: every input maps to a defined status, the status of a success carries
// the decoded object, and every record reader the services use on that object (the user
// tree and a login answer, leaderboard rows and posts, both inbox readers, configuration
// resources with their payloads, the server time) reads it without crashing, hanging or
// throwing, and consistently (a loaded login has a primary provider, a read never has more
// rows than the answer, a resource written for offline use reads back the same).

#include "backend/login/User.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/LeaderboardRecords.h"
#include "backend/services/Message.h"
#include "backend/services/PayloadDescription.h"
#include "backend/services/RemoteConfigResource.h"
#include "backend/transport/Request.h"
#include "backend/transport/ServerAddress.h"
#include "backend/transport/WWWRequestManager.h"
#include "engine/core/Console.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

using namespace Quendle;
using namespace Quendle::Corvane;

namespace {

void ReadUser(const Core::JSONObject& tree)
{
    User user;
    if (user.Load(tree) && user.PrimaryAuthService() == nullptr)
        std::abort();
}

void ReadRecords(const Core::JSONObject& answer)
{
    ReadUser(answer);
    if (const Core::JSONObject* user = AnswerReader::Object(answer, "user"))
        ReadUser(*user);
    if (const Core::JSONObject* login = AnswerReader::Object(answer, "login")) {
        if (const Core::JSONObject* user = AnswerReader::Object(*login, "user"))
            ReadUser(*user);
    }
    if (const Core::JSONArray* friends = AnswerReader::Array(answer, "friends")) {
        for (const Core::JSONValue& element : *friends) {
            if (const Core::JSONObject* tree = element.AsObject())
                ReadUser(*tree);
        }
    }

    Request request("/fuzz");
    request.Complete(std::nullopt, answer);
    const Services::Deprecated::V1::LeaderboardReadResult read(request);
    const Core::JSONArray* rows = AnswerReader::Array(answer, "leaderboard");
    if (read.Scores().size() > (rows != nullptr ? rows->size() : 0))
        std::abort();
    Services::Deprecated::V1::LeaderboardSubmitResult post;
    post.Read(request);
    if (!post.Error && AnswerReader::Array(answer, "submissions") == nullptr)
        std::abort();

    for (const char* list : {"messages", "app", "user", "alliance"}) {
        if (const Core::JSONArray* messages = AnswerReader::Array(answer, list)) {
            for (const Core::JSONValue& element : *messages) {
                if (const Core::JSONObject* tree = element.AsObject()) {
                    if (const auto message = Message::CreateFromDataTree(nullptr, *tree))
                        (void)message->ToString();
                    if (const auto message = Message::CreateFromDataTree(nullptr, *tree, MessageRecipientType::Alliance, 1))
                        (void)message->ToString();
                }
            }
        }
    }

    if (const Core::JSONArray* resources = AnswerReader::Array(answer, "resources")) {
        for (const Core::JSONValue& element : *resources) {
            if (const Core::JSONObject* tree = element.AsObject()) {
                auto resource = std::make_shared<RemoteConfigResource>();
                if (resource->LoadFromDataTree(*tree, true)) {
                    auto again = std::make_shared<RemoteConfigResource>();
                    if (!again->LoadFromDataTree(resource->ToDataTree(), false) ||
                        again->ResourceData() != resource->ResourceData() ||
                        again->PayloadDescription() != resource->PayloadDescription())
                        std::abort();
                }
            }
        }
    }
    if (const auto payload = PayloadDescription::CreateFromDataTree(answer))
        (void)payload->ToString();
    (void)AnswerReader::Integer<std::int64_t>(answer, "utc");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) { });
        return true;
    }();
    (void)s_silenced;

    const auto outcome = WWWRequestManager::MapAnswer(std::span(data, size), 200);
    if (outcome.status.CorvaneError == Error::None && !outcome.response)
        std::abort();
    if (outcome.response)
        ReadRecords(*outcome.response);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ServerAddress::IsAllowed(text, {"services.corvane.example"})) {
        const auto parts = ServerAddress::Parse(text);
        if (!parts || (parts->scheme != "https" && !ServerAddress::IsLoopbackHost(parts->host)))
            std::abort();
    }
    return 0;
}
