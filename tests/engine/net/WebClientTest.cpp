/*
 * Drives the HTTP client against servers running inside the test process and checks answers,
 * errors, size and time limits, redirects, cached downloads and the refusal of an untrusted
 * certificate. Starting a request returns a handle, and the transfer moves on as the client is
 * polled, so the tests poll in a loop with a deadline and then read the handle. Server handlers
 * run on other threads and pass what they saw back through captured variables, which are read once
 * the exchange has ended. The last test leaves the polling to the desktop platform and steps the
 * runtime instead.
 */
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/net/CacheFolder.h"
#include "engine/net/WebClient.h"
#include "engine/platform/DesktopPlatform.h"
#include "tests/engine/net/LoopbackServer.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Engine::Net::CacheFolder;
using Engine::Net::WebClient;
using Engine::Net::WebRequest;
using Engine::Net::WebRequestOptions;
using ZindleTesting::LoopbackServer;
using namespace std::chrono_literals;

// Copies the characters without a closing zero, so the vector is exactly as long as the body to be
// sent.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Polls as the frame loop does until the request is done; the longest single poll is kept.
bool PollUntilDone(WebClient& client, const WebRequest& request, std::chrono::milliseconds* longestPoll = nullptr,
                   std::chrono::seconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        const auto before = std::chrono::steady_clock::now();
        client.Poll();
        // The cast cuts to whole milliseconds, so a poll of 0.9 ms counts as 0. The sleep further
        // down lies outside the measured span.
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
        if (longestPoll != nullptr && took > *longestPoll)
            *longestPoll = took;
        std::this_thread::sleep_for(1ms);
    }
    // False means that the limit ran out first, so callers assert on the result before they read
    // the answer.
    return request.IsDone();
}

class WebClientTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the client drops its transfers before the server
    // shuts down.
    LoopbackServer server;
    WebClient client;
};

TEST_F(WebClientTest, PostSendsBodyAndHeadersInOrderAndReadsTheAnswer)
{
    std::string seenBody;
    std::vector<std::string> seenHeaders;
    // A start value that tells a missing header from one sent empty.
    std::string seenExpect = "unset";
    server.Http().Post("/echo", [&](const httplib::Request& request, httplib::Response& response) {
        seenBody = request.body;
        // The values are collected in the order of this list, whatever order they arrive in.
        // Header names are matched without regard to case.
        for (const char* name : {"content-type", "Accept-Language"})
            seenHeaders.push_back(request.get_header_value(name));
        if (request.has_header("Expect"))
            seenExpect = request.get_header_value("Expect");
        response.set_content("{\"ok\":true}", "application/json");
    });
    WebRequestOptions options;
    options.headers = {{"content-type", "application/json"}, {"Accept-Language", "es-ES,es;q=0.9"}};
    // With 6 characters before it and 2 after it, the body comes to 4008 bytes.
    const std::string big(4000, 'x');
    WebRequest request = client.Post(server.Url("/echo"), Bytes("{\"a\":\"" + big + "\"}"), options);
    // Post starts the transfer without waiting for the answer, so the request is open and counted
    // as active before the first poll.
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(client.ActiveTransfers(), 1u);
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_FALSE(request.Failed()) << request.Error();
    EXPECT_EQ(request.ResponseCode(), 200);
    EXPECT_EQ(request.Text(), "{\"ok\":true}");
    EXPECT_EQ(seenBody, "{\"a\":\"" + big + "\"}");
    EXPECT_EQ(seenHeaders, (std::vector<std::string>{"application/json", "es-ES,es;q=0.9"}));
    // A larger body goes at once, without waiting for a "100 Continue".
    EXPECT_EQ(seenExpect, "unset");
    EXPECT_EQ(client.ActiveTransfers(), 0u);
}

TEST_F(WebClientTest, FailuresAreReportedAsNetworkOrHttpErrors)
{
    server.Http().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("{\"error\":{\"code\":1}}", "application/json");
    });
    // A 307 asks the client to repeat the POST with its body, while the 302 below is the ordinary
    // redirect for a GET.
    server.Http().Post("/moved", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server.Url("/target"), 307);
    });
    server.Http().Get("/moved", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server.Url("/target"), 302);
    });
    // Registered for both methods, so a redirect followed in either way would be counted. The
    // counter is atomic because handlers run on server threads.
    const auto target = [&](const httplib::Request&, httplib::Response& response) {
        ++server.hits;
        response.set_content("{}", "application/json");
    };
    server.Http().Get("/target", target);
    server.Http().Post("/target", target);

    WebRequest missing = client.Get(server.Url("/missing"));
    ASSERT_TRUE(PollUntilDone(client, missing));
    // An answer with an error status is an HTTP error and not a network error, and its code stays
    // readable.
    EXPECT_TRUE(missing.IsHttpError());
    EXPECT_FALSE(missing.IsNetworkError());
    EXPECT_EQ(missing.ResponseCode(), 404);
    EXPECT_EQ(missing.Error(), "HTTP 404");

    // Posts never follow a redirect; gets follow one only to https.
    WebRequest movedPost = client.Post(server.Url("/moved"), Bytes("{}"));
    WebRequestOptions follow;
    // Even with redirects allowed, this GET fails, because the target is a plain http address on
    // the same server.
    follow.followRedirects = true;
    WebRequest movedGet = client.Get(server.Url("/moved"), follow);
    ASSERT_TRUE(PollUntilDone(client, movedPost));
    ASSERT_TRUE(PollUntilDone(client, movedGet));
    EXPECT_TRUE(movedPost.IsNetworkError());
    // The refused redirect counts as a network error although an answer came, and the handle still
    // gives the status of that answer.
    EXPECT_EQ(movedPost.ResponseCode(), 307);
    EXPECT_TRUE(movedGet.IsNetworkError());
    EXPECT_EQ(server.hits.load(), 0);

    // Nobody listens on a stopped server's port.
    std::string gone;
    {
        // The address is taken while this server runs. Its destructor at the end of the block
        // stops it and gives up the port.
        LoopbackServer stopped;
        gone = stopped.Url("/x");
    }
    WebRequest refused = client.Post(gone, Bytes("{}"));
    ASSERT_TRUE(PollUntilDone(client, refused));
    EXPECT_TRUE(refused.IsNetworkError());
    // No answer arrived, so the code is 0 and the reason is found in the error text.
    EXPECT_EQ(refused.ResponseCode(), 0);
    EXPECT_FALSE(refused.Error().empty());
}

TEST_F(WebClientTest, RequestsThatCannotStartAreDoneAtOnce)
{
    struct Case {
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    // The first three fail on the address: two schemes that are not accepted and one address
    // without a scheme. The others use a good address and fail on a header: a line break in the
    // value, which would start a second header line, a space in the name, and an empty name.
    const std::vector<Case> cases = {
        {"file:///etc/passwd", {}},
        {"ftp://127.0.0.1/x", {}},
        {"127.0.0.1/no-scheme", {}},
        {server.Url("/x"), {{"X-Test", "a\r\nInjected: yes"}}},
        {server.Url("/x"), {{"Bad Name", "v"}}},
        {server.Url("/x"), {{"", "v"}}},
    };
    for (const Case& c : cases) {
        WebRequestOptions options;
        options.headers = c.headers;
        const WebRequest request = client.Post(c.url, Bytes("{}"), options);
        // No poll has run, so the refusal must happen inside Post itself.
        EXPECT_TRUE(request.IsDone()) << c.url;
        EXPECT_TRUE(request.IsNetworkError()) << c.url;
        EXPECT_FALSE(request.Error().empty()) << c.url;
    }
    EXPECT_EQ(client.ActiveTransfers(), 0u);
    // A handle that never belonged to a transfer also reads as finished and failed, so code
    // waiting on it does not wait forever.
    const WebRequest none;
    EXPECT_TRUE(none.IsDone());
    EXPECT_TRUE(none.IsNetworkError());
}

TEST_F(WebClientTest, AnswersOverTheCapFailWithOrWithoutALength)
{
    // 64 KiB, four times the cap of 16 KiB set below.
    const std::string large(64 * 1024, 'z');
    server.Http().Get("/sized", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(large, "text/plain");
    });
    server.Http().Get("/chunked", [&](const httplib::Request&, httplib::Response& response) {
        // Sends eight pieces of 8 KiB, the same 64 KiB, but without announcing a length. The
        // client can notice the excess only by counting what arrives.
        response.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 8; ++i)
                sink.write(large.data(), 8 * 1024);
            sink.done();
            return true;
        });
    });
    WebRequestOptions capped;
    capped.maxResponseBytes = 16 * 1024;
    for (const char* path : {"/sized", "/chunked"}) {
        WebRequest request = client.Get(server.Url(path), capped);
        ASSERT_TRUE(PollUntilDone(client, request)) << path;
        EXPECT_TRUE(request.IsNetworkError()) << path;
        // The text tells this failure from a broken connection, which is a network error as well.
        EXPECT_NE(request.Error().find("larger than"), std::string::npos) << path << ": " << request.Error();
    }
    // Without the option the same answer passes whole, so the failures above come from the cap and
    // not from the server.
    WebRequest whole = client.Get(server.Url("/sized"));
    ASSERT_TRUE(PollUntilDone(client, whole));
    EXPECT_FALSE(whole.Failed());
    EXPECT_EQ(whole.Body().size(), large.size());
}

TEST_F(WebClientTest, ASlowServerNeverHoldsUpAPollAndTimeOutsAndReleasesEndTransfers)
{
    server.Http().Post("/slow", [&](const httplib::Request&, httplib::Response& response) {
        // Ten times the 0.2 s limit of the first request. The stall ends early when the server
        // stops, so the open handlers do not hold up the end of the test.
        server.Stall(2000ms);
        response.set_content("{}", "application/json");
    });
    WebRequestOptions quick;
    quick.timeoutSeconds = 0.2;
    WebRequest timed = client.Post(server.Url("/slow"), Bytes("{}"), quick);
    // Sent without the short limit, so it must still be running after the first one has timed out.
    WebRequest released = client.Post(server.Url("/slow"), Bytes("{}"));
    std::chrono::milliseconds longest{0};
    ASSERT_TRUE(PollUntilDone(client, timed, &longest));
    EXPECT_TRUE(timed.IsNetworkError());
    // A poll that waited for the server would last until the 200 ms limit at least, so 100 ms
    // separates a blocking poll from one that returns at once.
    EXPECT_LT(longest.count(), 100);
    EXPECT_FALSE(released.IsDone());
    EXPECT_EQ(client.ActiveTransfers(), 1u);
    // Ends the transfer on the spot: the count falls to 0 with no poll in between, and the handle
    // reads as finished.
    released.Release();
    EXPECT_EQ(client.ActiveTransfers(), 0u);
    EXPECT_TRUE(released.IsDone());
}

TEST_F(WebClientTest, DestroyingTheClientFailsWhatItStillRuns)
{
    server.Http().Post("/slow", [&](const httplib::Request&, httplib::Response& response) {
        server.Stall(2000ms);
        response.set_content("{}", "application/json");
    });
    // A client of its own, so the test can destroy it while the request handle is still held.
    auto own = std::make_unique<WebClient>();
    WebRequest request = own->Post(server.Url("/slow"), Bytes("{}"));
    own->Poll();
    own.reset();
    // The handle outlives its client and stays readable. It must end as failed, or a caller
    // waiting on it would never finish.
    EXPECT_TRUE(request.IsDone());
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_EQ(request.Error(), "transfer aborted");
}

class DownloadTest : public WebClientTest {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time apart, and a folder left over under the
        // same name is removed before use.
        m_folder = std::filesystem::temp_directory_path() / ("zindle-cache-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        // The cache lies one level below the test's folder, so a name that climbs out with "../"
        // would still land where the test can look for it.
        CacheFolder::SetOverride(m_folder / "cache");
    }
    void TearDown() override
    {
        // The override is a static setting and would otherwise carry over into tests that run
        // later in this process.
        CacheFolder::SetOverride({});
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path m_folder;
};

TEST_F(DownloadTest, KeepsOnlyCompletedDownloadsUnderOurOwnPrivateNames)
{
    server.Http().Get("/bundle", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("payload bytes", "application/octet-stream");
    });
    server.Http().Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        // The error answer has a body, which must not end up in the cache as if it were the file.
        response.status = 500;
        response.set_content("oops", "text/plain");
    });
    WebRequest good = client.Download(server.Url("/bundle"), "payload_7.bin");
    WebRequest bad = client.Download(server.Url("/broken"), "payload_8.bin");
    ASSERT_TRUE(PollUntilDone(client, good));
    ASSERT_TRUE(PollUntilDone(client, bad));
    EXPECT_FALSE(good.Failed()) << good.Error();
    EXPECT_TRUE(bad.IsHttpError());

    const std::filesystem::path folder = CacheFolder::Path();
    std::ifstream in(folder / "payload_7.bin");
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "payload bytes");
    // The content goes to the file and is not kept in memory as well.
    EXPECT_TRUE(good.Body().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "payload_8.bin"));
    // The ".part" name holds the data while a transfer runs. It must be gone after a failure as
    // well as after a success, where the final name takes its place.
    EXPECT_FALSE(std::filesystem::exists(folder / "payload_8.bin.part"));
    EXPECT_FALSE(std::filesystem::exists(folder / "payload_7.bin.part"));

    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask leaves the permission bits alone: 0700 gives the folder to its owner only, and 0600
    // below does the same for the file.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder / "payload_7.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Names that climb out, name a subfolder, start with a dot, are empty, or contain a space or a
    // line break. Each is refused without a poll.
    for (const char* name : {"../escape", "a/b", ".hidden", "", "name with space", "x\n"}) {
        const WebRequest refused = client.Download(server.Url("/bundle"), name);
        EXPECT_TRUE(refused.IsDone() && refused.IsNetworkError()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder / "escape"));
    // One character over the limit is already too long, even when the characters themselves are
    // harmless.
    EXPECT_FALSE(CacheFolder::IsSafeFileName(std::string(CacheFolder::c_maxFileNameLength + 1, 'a')));
}

TEST_F(DownloadTest, AnAbortedDownloadLeavesNoFile)
{
    server.Http().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream", [&](std::size_t, httplib::DataSink& sink) {
            // Four bytes arrive and then the server goes quiet, which leaves the transfer open
            // with a partial file on disk.
            sink.write("part", 4);
            server.Stall(2000ms);
            sink.done();
            return true;
        });
    });
    WebRequest request = client.Download(server.Url("/slow"), "slow.bin");
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(5ms);
        std::error_code ignored;
        // With the error_code overload a file that does not exist yet gives the largest possible
        // value instead of an exception, so the loop goes on until exactly the four bytes are
        // there or two seconds have passed.
        if (std::filesystem::file_size(CacheFolder::Path() / "slow.bin.part", ignored) == 4)
            break;
    }
    // Aborts the transfer while it is incomplete. Neither the partial file nor the final name may
    // remain right afterwards.
    request.Release();
    EXPECT_FALSE(std::filesystem::exists(CacheFolder::Path() / "slow.bin"));
    EXPECT_FALSE(std::filesystem::exists(CacheFolder::Path() / "slow.bin.part"));
}

} // namespace

namespace {

// A certificate no authority signed, for 127.0.0.1, written as PEM files.
struct SelfSignedFiles {
    SelfSignedFiles()
    {
        folder = std::filesystem::temp_directory_path() / ("zindle-tls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // The version field counts from zero, so 2 stands for X.509 version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from one minute ago until an hour from now, so the dates give no reason to refuse
        // the certificate.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        // This pointer belongs to the certificate, so the entry is added in place and the name is
        // not freed separately.
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, and the key below signs its own certificate. No
        // authority stands behind it.
        X509_set_issuer_name(cert, name);
        // Comes after the other fields are set, because the signature covers them.
        X509_sign(cert, key, EVP_sha256());
        FILE* out = std::fopen((folder / "cert.pem").c_str(), "w");
        PEM_write_X509(out, cert);
        std::fclose(out);
        out = std::fopen((folder / "key.pem").c_str(), "w");
        // No cipher and no password: the key is written unencrypted so that the server can load it
        // without asking.
        PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
        // The certificate holds its own reference to the key, so both are freed here.
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    ~SelfSignedFiles() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST(WebClientTlsTest, APeerWhoseCertificateNoAuthoritySignedIsRefused)
{
    SelfSignedFiles files;
    httplib::SSLServer tls((files.folder / "cert.pem").c_str(), (files.folder / "key.pem").c_str());
    // Stops the test early if the certificate or key did not load, since the refusal further down
    // would then prove nothing.
    ASSERT_TRUE(tls.is_valid());
    int reached = 0;
    tls.Post("/handshake", [&](const httplib::Request&, httplib::Response& response) {
        ++reached;
        response.set_content("{}", "application/json");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    // The client connects only after the accept loop is running.
    while (!tls.is_running())
        std::this_thread::sleep_for(1ms);

    WebClient client;
    WebRequest request = client.Post("https://127.0.0.1:" + std::to_string(port) + "/handshake", Bytes("{}"));
    const bool done = PollUntilDone(client, request);
    // The server is stopped and its thread joined before the first assertion that can leave the
    // test, because destroying a thread that is still joinable ends the process. The join also
    // makes the plain counter safe to read.
    tls.stop();
    thread.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(request.IsNetworkError());
    // The text shows that the certificate was the reason, and not a refused connection or a
    // timeout.
    EXPECT_NE(request.Error().find("certificate"), std::string::npos) << request.Error();
    // The refusal comes during the handshake, so neither the request nor its body reached the
    // handler.
    EXPECT_EQ(reached, 0);
}

} // namespace

namespace {

TEST(WebClientFrameTest, TheDesktopPlatformMovesTransfersOnAtEachFrameStart)
{
    LoopbackServer server;
    server.Http().Get("/time", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"utc\":1}", "application/json");
    });
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    // Nothing in this test polls the client. The transfer moves on because the platform does so
    // when the runtime steps.
    Engine::DesktopPlatform platform(runtime);
    // The process-wide client keeps its connections; this one ends with its answer.
    WebRequestOptions closing;
    closing.headers = {{"Connection", "close"}};
    WebRequest request = WebClient::Instance().Get(server.Url("/time"), closing);
    // Measured on the real clock, since the runtime's virtual one does not follow the time the
    // network needs.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        runtime.Step();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(request.Text(), "{\"utc\":1}");
}

} // namespace
