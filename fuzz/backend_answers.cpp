// Reads arbitrary bytes as a decoded backend answer and hands the tree to every record
// reader the services use on answers: the user tree and a login answer, leaderboard rows
// and posts, both inbox readers, remote-configuration resources with their payloads, and
// the server time. Nothing may crash, hang or throw; whatever reads must be consistent
// (a loaded login has a primary provider, rows keep their answer order).

#include "backend/login/User.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/LeaderboardRecords.h"
#include "backend/services/Message.h"
#include "backend/services/PayloadDescription.h"
#include "backend/services/RemoteConfigResource.h"
#include "backend/transport/Request.h"
#include "core/json/JSON.h"
#include "engine/core/Console.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

void ReadEverything(const Core::JSONObject& answer)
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
                    // What is written for offline use reads back the same.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) { });
        return true;
    }();
    (void)s_silenced;

    const Core::JSONValue value = Core::JSON::Deserialise(std::span<const uint8_t>(data, size));
    if (const Core::JSONObject* answer = value.AsObject())
        ReadEverything(*answer);
    return 0;
}
