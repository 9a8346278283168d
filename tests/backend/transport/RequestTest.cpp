/*
 * Checks the parts of the transport that need no server: how a request completes and times itself,
 * how a status is derived from an error object or an HTTP code, the error values, and the typed
 * JSON reads. Most tests run a table of inputs against expected results and print the input when a
 * row fails. The completion test alone needs a runtime, because run times follow its virtual
 * clock.
 */
#include "backend/services/Helpers.h"
#include "backend/transport/Error.h"
#include "backend/transport/Request.h"
#include "backend/transport/RequestStatus.h"
#include "core/json/JSON.h"
#include "tests/backend/transport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Quendle::Corvane {
namespace {

// Dereferences the parsed object unchecked, so the text must be a valid JSON object. The copy is
// made before the temporary parse result goes away.
Core::JSONObject Object(std::string_view json) { return *Core::JSON::Deserialise(json).AsObject(); }

TEST(RequestTest, TheFirstCompletionStandsAndCallsBackOnce)
{
    ZindleTesting::VirtualFrames frames;
    int calls = 0;
    Request request("/leaderboards/post", [&calls](Request&) { ++calls; });
    // The virtual clock already stands at 1 s here, so 0 shows that time counts from Begin and not
    // from the clock's start.
    EXPECT_EQ(request.RunTime(), 0.0f);
    request.Begin();
    frames.Frame(2.0);
    EXPECT_NEAR(request.RunTime(), 2.0f, 1e-3);
    request.Complete(RequestStatus(Error::InvalidSession, "m", 200), Object(R"({"a":1})"));
    const float end = request.EndTime();
    frames.Frame(3.0);
    // Differs from the first completion in status, data and time, so any part of it that took
    // effect would show in the checks below.
    request.Complete(RequestStatus(Error::None, "", 200), std::nullopt);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request.Status()->CorvaneError, Error::InvalidSession);
    ASSERT_TRUE(request.ResponseData().has_value());
    EXPECT_EQ(request.EndTime(), end);
    // The clock has moved 5 s since Begin, but the run time stays at the 2 s reached on the first
    // completion.
    EXPECT_NEAR(request.RunTime(), 2.0f, 1e-3);
    EXPECT_FALSE(request.IsSuccessful());

    Request noStatus("/time");
    // Completing without a status counts as success.
    noStatus.Complete(std::nullopt, std::nullopt);
    EXPECT_TRUE(noStatus.IsSuccessful());
}

TEST(RequestTest, RetryAttemptsSetTheWaitBeforeTheNextSend)
{
    Request request("/time");
    EXPECT_EQ(request.RetryTimer(), 1.0f);
    // The wait is 1 s before the first re-send and 2 s before the second. From two attempts on it
    // is -1, which stands for no further send.
    const std::pair<int, float> cases[] = {{0, 1.0f}, {1, 2.0f}, {2, -1.0f}, {5, -1.0f}};
    for (const auto& [attempts, timer] : cases) {
        request.SetRetryAttemptsMade(attempts);
        EXPECT_EQ(request.RetryTimer(), timer) << attempts;
    }
}

TEST(RequestTest, ArgumentsKeepTheOrderOfTheirFirstSetting)
{
    Request request("/x");
    request.SetArgument("b", 1);
    request.SetArgument("a", "x");
    // Setting a key again replaces its value in place, so "b" stays ahead of "a".
    request.SetArgument("b", 2);
    EXPECT_EQ(*Core::JSON::Serialise(request.RequestData()), R"({"b":2,"a":"x"})");
}

TEST(RequestStatusTest, TheServersErrorObjectAndTheHttpRule)
{
    struct Case {
        const char* error;
        Error expected;
        const char* description;
    };
    // A code counts when it is a number equal to a known error, whether written 1100 or 1100.0;
    // text, null, true and unknown numbers give Unknown. 1099511628876 is 2^40 + 1100, so cutting
    // it to 32 bits would wrongly give InvalidSession. A message that is missing or not text
    // leaves the description empty.
    const Case cases[] = {
        {R"({"code":1100,"message":"m"})", Error::InvalidSession, "m"},
        {R"({"code":1100.0,"message":"m"})", Error::InvalidSession, "m"},
        {R"({"code":1150})", Error::OldAppVersion, ""},
        {R"({"code":7,"message":"x"})", Error::Unknown, "x"},
        {R"({"code":7.0})", Error::Unknown, ""},
        {R"({"code":"1100"})", Error::Unknown, ""},
        {R"({"message":"x"})", Error::Unknown, "x"},
        {R"({"code":1100,"message":5})", Error::InvalidSession, ""},
        {R"({"code":1099511628876})", Error::Unknown, ""},
        {R"({"code":null})", Error::Unknown, ""},
        {R"({"code":true})", Error::Unknown, ""},
    };
    for (const Case& c : cases) {
        const RequestStatus status(Object(c.error), 200);
        EXPECT_EQ(status.CorvaneError, c.expected) << c.error;
        EXPECT_EQ(status.Description, c.description) << c.error;
        EXPECT_EQ(status.HttpStatusCode, 200) << c.error;
    }
    // The HTTP rule applies to made statuses, not to the server's error object.
    EXPECT_EQ(RequestStatus(Error::None, "", 404).CorvaneError, Error::HTTPUnhandled);
    // The rule replaces None alone: an error that is already set survives a 404.
    EXPECT_EQ(RequestStatus(Error::Unknown, "e", 404).CorvaneError, Error::Unknown);
    EXPECT_EQ(RequestStatus("e", 500).CorvaneError, Error::Unknown);
    EXPECT_EQ(RequestStatus(Object(R"({"code":0})"), 500).CorvaneError, Error::None);

    RequestStatus fromHeader(Error::None, "", 200);
    // The code is taken from the status line and the HTTP rule is applied again, which turns None
    // into HTTPUnhandled.
    fromHeader.SetStatusFromHeader("HTTP/1.1 404 Not Found");
    EXPECT_EQ(fromHeader.HttpStatusCode, 404);
    EXPECT_EQ(fromHeader.CorvaneError, Error::HTTPUnhandled);
    // A line that is no status line changes nothing, while one whose code is not a number sets the
    // code to 0.
    fromHeader.SetStatusFromHeader("nothing");
    EXPECT_EQ(fromHeader.HttpStatusCode, 404);
    fromHeader.SetStatusFromHeader("HTTP/1.1 abc");
    EXPECT_EQ(fromHeader.HttpStatusCode, 0);

    EXPECT_EQ(RequestStatus(Error::CorvaneTimeOut, "Timed out Corvane side", -1).ToString(),
              "[RequestStatus: HttpStatusCode=-1, CorvaneError=CorvaneTimeOut, Description=Timed out Corvane side]");
    // A value without a name is printed as its number.
    EXPECT_EQ(RequestStatus(static_cast<Error>(7), "", 1).ToString(),
              "[RequestStatus: HttpStatusCode=1, CorvaneError=7, Description=]");
}

TEST(ErrorTest, EveryValueHasItsName)
{
    int named = 0;
    // Walks the whole range, upper bound included, so a counted value that IsErrorValue does not
    // recognise makes the totals differ.
    for (std::int32_t value = 0; value <= 1000002; ++value) {
        if (IsErrorValue(value))
            ++named;
    }
    EXPECT_EQ(named, static_cast<int>(c_errorValueCount));
    EXPECT_EQ(ErrorName(Error::MessagingRecipientInvalid), "MessagingRecipientInvalid");
    EXPECT_EQ(static_cast<std::int32_t>(Error::EventNotFound), 130001);
}

TEST(HelpersTest, TypedReadsConvertNumbersButNeverText)
{
    const Core::JSONObject tree = Object(
        R"({"i":12,"s":"12","d":12.5,"h":2.5,"big":4294967296,"neg":-3,"n":null,"o":{"a":1},"l":[1],"b":true})");
    struct Case {
        const char* key;
        bool read;
        std::int32_t value;
    };
    // Numbers convert when they fit: 12.5 reads as 12 and 2.5 as 2, so a half does not round up.
    // 4294967296 is 2^32 and does not fit 32 bits. A failed read writes the default.
    const Case cases[] = {{"i", true, 12},    {"s", false, -1},  {"d", true, 12},   {"h", true, 2},
                          {"big", false, -1}, {"neg", true, -3}, {"n", false, -1},  {"o", false, -1},
                          {"missing", false, -1}, {"b", false, -1}};
    for (const Case& c : cases) {
        // Starts at 0, not at the default, so finding -1 proves that the failed read wrote it.
        std::int32_t value = 0;
        EXPECT_EQ(Helpers::TryGetTypedValue<std::int32_t>(tree, c.key, -1, value), c.read) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    std::uint8_t byte = 0;
    // -3 has no unsigned form: the default 9 is stored, not the wrapped 253.
    EXPECT_FALSE(Helpers::TryGetNumericValue<std::uint8_t>(tree, "neg", 9, byte));
    EXPECT_EQ(byte, 9);
    std::int64_t wide = 0;
    EXPECT_TRUE(Helpers::TryGetTypedValue<std::int64_t>(tree, "big", wide));
    EXPECT_EQ(wide, 4294967296);

    Core::JSONObject nested;
    EXPECT_TRUE(Helpers::TryGetTypedValue(tree, "o", nested));
    EXPECT_FALSE(Helpers::TryGetTypedValue(tree, "l", nested));
    // The optional target is stricter than the plain integer: it takes 12 but refuses 12.5 where
    // the other read gives 12.
    std::optional<std::int64_t> exact;
    EXPECT_TRUE(Helpers::TryGetTypedValue(tree, "i", exact));
    EXPECT_FALSE(Helpers::TryGetTypedValue(tree, "d", exact));
    std::string text;
    EXPECT_FALSE(Helpers::TryGetTypedValue(tree, "i", std::string("none"), text));
    EXPECT_EQ(text, "none");

    const std::vector<std::string> two = {"a", "b"};
    const std::vector<std::string> none;
    // The separator also follows the last item. An empty list still prints its brackets, while a
    // null list prints nothing.
    EXPECT_EQ(Helpers::ListToString(&two), "[0: a, 1: b, ]");
    EXPECT_EQ(Helpers::ListToString(&none), "[]");
    EXPECT_EQ(Helpers::ListToString<std::string>(nullptr), "");
    EXPECT_EQ(Helpers::EpochTimeToUTCTime(86400).time_since_epoch().count(), 86400);
}

} // namespace
} // namespace Quendle::Corvane
