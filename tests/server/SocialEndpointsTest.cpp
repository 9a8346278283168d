#include "server/src/BackendErrors.h"
#include "server/src/SocialEndpoints.h"
#include "tests/server/BackendFixture.h"
#include "tests/server/SocialFixture.h"
#include "tests/support/DevServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <simdjson.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Zindle::Server::Testing {
namespace {

// Binary mode keeps the bytes as they are, which the comparison with the posted PNG needs. A file
// that cannot be opened reads as empty text.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stand-in network of a running server, called the way the game's desktop SDK calls it.
class SocialNetworkLive : public ::testing::Test {
protected:
    // The server is started by the member's constructor, and gtest builds a new fixture for each
    // test, so accounts and tokens do not carry over.
    void SetUp() override { ASSERT_TRUE(m_server.IsRunning()) << m_server.Error(); }

    struct Reply {
        int status = 0;
        std::string body;
    };
    // Without a response the result is empty and must not be dereferenced. The reply then has
    // status 0, which matches none of the expected codes.
    Reply Answer(const httplib::Result& result)
    {
        EXPECT_TRUE(result);
        return result ? Reply{result->status, result->body} : Reply{};
    }
    // An empty token leaves the Authorization header out altogether, which is how the case without
    // a token is sent.
    httplib::Headers Bearer(const std::string& token)
    {
        return token.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", "Bearer " + token}};
    }
    Reply Get(const std::string& path, const std::string& token) { return Answer(m_http.Get(path, Bearer(token))); }
    Reply Post(const std::string& path, const std::string& body, const std::string& token)
    {
        return Answer(m_http.Post(path, Bearer(token), body, "application/json"));
    }
    // Gives an empty string on any failure and records none itself, so a test can expect a
    // refusal. The account name goes into the JSON unescaped, so use names without quotes or
    // backslashes. With create false, an unknown name is refused instead of becoming an account.
    std::string SignIn(const std::string& account, bool create = true)
    {
        const Reply reply = Post("/social/v1/oauth/sign-in",
                                 R"({"account":")" + account + R"(","permissions":["public_profile","user_friends"],"create":)"
                                     + (create ? "true" : "false") + "}",
                                 {});
        simdjson::dom::element root;
        std::string_view token;
        if (reply.status != 200 || m_parser.parse(reply.body).get(root) != simdjson::SUCCESS
            || root["access_token"].get(token) != simdjson::SUCCESS) {
            return {};
        }
        // The view points into m_parser's memory, which the next sign-in reuses, so the token is
        // copied.
        return std::string(token);
    }
    // simdjson elements point into the parser that made them. A parser for each document, kept
    // until the test ends, lets a test hold several answers at once and use their string views.
    simdjson::dom::element Json(const Reply& reply)
    {
        m_documents.push_back(std::make_unique<simdjson::dom::parser>());
        simdjson::dom::element element;
        EXPECT_EQ(m_documents.back()->parse(reply.body).get(element), simdjson::SUCCESS) << reply.body;
        return element;
    }
    // For commands that must succeed; tests that expect a refusal call RunAdmin themselves and
    // compare the exit code.
    std::string Admin(const std::vector<std::string>& arguments)
    {
        const auto result = m_server.RunAdmin(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    Zindle::Testing::DevServer m_server;
    // Has to stay below m_server: members are initialised in the order of declaration, and this
    // one asks the running server for its address.
    httplib::Client m_http{m_server.BaseUrl()};
    simdjson::dom::parser m_parser;
    std::vector<std::unique_ptr<simdjson::dom::parser>> m_documents;
};

TEST_F(SocialNetworkLive, SignInAnswersThePlayerTheirFriendsAndPictures)
{
    const std::string ann = SignIn("Ann Lee");
    const std::string bob = SignIn("Bob");
    ASSERT_FALSE(ann.empty());
    ASSERT_FALSE(bob.empty());
    EXPECT_NE(ann, bob);
    EXPECT_NE(Admin({"social", "befriend", "Ann Lee", "Bob"}).find("are friends"), std::string::npos);

    auto me = Json(Get("/social/v1/me?fields=id,name,picture,permissions", ann));
    std::string_view id, name, url, permission, status;
    ASSERT_EQ(me["id"].get(id), simdjson::SUCCESS);
    ASSERT_EQ(me["name"].get(name), simdjson::SUCCESS);
    ASSERT_EQ(me["picture"]["data"]["url"].get(url), simdjson::SUCCESS);
    ASSERT_EQ(me["permissions"]["data"].at(0)["permission"].get(permission), simdjson::SUCCESS);
    ASSERT_EQ(me["permissions"]["data"].at(0)["status"].get(status), simdjson::SUCCESS);
    EXPECT_TRUE(SocialNetwork::IsAccountId(id));
    EXPECT_EQ(name, "Ann Lee");
    EXPECT_EQ(url, m_server.BaseUrl() + "/social/v1/picture/" + std::string(id) + ".png");
    EXPECT_EQ(permission, "public_profile");
    EXPECT_EQ(status, "granted");
    // The short query the token check makes answers the id alone.
    auto shortMe = Json(Get("/social/v1/me?fields=id", ann));
    // Fields that were not asked for are left out, not sent empty.
    EXPECT_EQ(shortMe["name"].error(), simdjson::NO_SUCH_FIELD);

    // The answer holds a full address, but the client is already bound to the server, so the base
    // part is cut off and the path remains.
    const auto picture = m_http.Get(std::string(url.substr(m_server.BaseUrl().size())));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    // The first four bytes of the PNG signature. The hex escape ends after 89 because P is not a
    // hex digit.
    EXPECT_TRUE(picture->body.starts_with("\x89PNG"));

    auto friends = Json(Get("/social/v1/me/friends?fields=id,name,picture", ann));
    simdjson::dom::array data;
    ASSERT_EQ(friends["data"].get(data), simdjson::SUCCESS);
    ASSERT_EQ(data.size(), 1u);
    std::string_view friendName, friendUrl;
    ASSERT_EQ(data.at(0)["name"].get(friendName), simdjson::SUCCESS);
    ASSERT_EQ(data.at(0)["picture"]["data"]["url"].get(friendUrl), simdjson::SUCCESS);
    EXPECT_EQ(friendName, "Bob");
    EXPECT_TRUE(friendUrl.ends_with(".png"));
    // The list describes friends to another player, so it must not carry their tokens.
    EXPECT_EQ(data.at(0)["token"].error(), simdjson::NO_SUCH_FIELD);

    // The data folder keeps digests of the tokens, never the tokens.
    EXPECT_EQ(ReadFile(m_server.DataDir() + "/social.sqlite").find(ann), std::string::npos);
}

TEST_F(SocialNetworkLive, MissingUnknownAndExpiredTokensAreRefused)
{
    const std::string ann = SignIn("Ann");
    ASSERT_FALSE(ann.empty());
    EXPECT_TRUE(SignIn("Nobody", false).empty());
    // Shows that the token works beforehand, so its refusal below comes from the expiry.
    EXPECT_EQ(Get("/social/v1/me", ann).status, 200);
    // The count is exact: Ann has signed in once so far. Another sign-in above this line would
    // change the number.
    EXPECT_NE(Admin({"social", "expire", "Ann"}).find("1 tokens of Ann expired"), std::string::npos);
    struct Case {
        const char* what;
        std::string token;
    };
    // The three cases differ in cause but must look the same to the caller: status 401 and error
    // code 190.
    for (const Case& c : {Case{"no token", ""}, Case{"an unknown token", "zsn1.nope"}, Case{"an expired token", ann}}) {
        const Reply reply = Get("/social/v1/me/friends", c.token);
        EXPECT_EQ(reply.status, 401) << c.what;
        std::int64_t code = 0;
        EXPECT_EQ(Json(reply)["error"]["code"].get(code), simdjson::SUCCESS) << c.what;
        EXPECT_EQ(code, 190) << c.what;
    }
    // Signing in again gives a token that works.
    EXPECT_EQ(Get("/social/v1/me", SignIn("Ann")).status, 200);
}

TEST_F(SocialNetworkLive, InvitesFeedPostsAndPhotosAreKeptAndListed)
{
    const std::string ann = SignIn("Ann");
    SignIn("Bob");
    SignIn("Cid");
    Admin({"social", "befriend", "Ann", "Bob"});
    // Signing in again under the same name reaches the same account, so this token yields the id
    // of the Bob befriended above. Cid gets no friendship and serves as the stranger.
    const std::string bobId = std::string(Json(Get("/social/v1/me", SignIn("Bob")))["id"].get_string().value());
    const std::string cidId = std::string(Json(Get("/social/v1/me", SignIn("Cid")))["id"].get_string().value());

    // With no one named the invite goes to every friend.
    const Reply invite = Post("/social/v1/me/apprequests", R"({"message":"COME PLAY!","data":"","title":"COME PLAY!"})", ann);
    ASSERT_EQ(invite.status, 200) << invite.body;
    EXPECT_EQ(std::string(Json(invite)["to"].at(0).get_string().value()), bobId);
    struct Refused {
        const char* what;
        std::string path;
        std::string body;
    };
    // Each body breaks one rule. The data text has 256 characters, one over the limit, and both
    // requests that name Cid fail because he is no friend of Ann's.
    for (const Refused& c : {
             Refused{"an invite to a stranger", "/social/v1/me/apprequests", R"({"message":"hi","to":[")" + cidId + R"("]})"},
             Refused{"an invite without a message", "/social/v1/me/apprequests", R"({"data":""})"},
             Refused{"data over 255 bytes", "/social/v1/me/apprequests",
                     R"({"message":"hi","data":")" + std::string(256, 'd') + R"("})"},
             Refused{"a post on a stranger's feed", "/social/v1/me/feed", R"({"to":")" + cidId + R"("})"},
             Refused{"a body that is not JSON", "/social/v1/me/feed", "<html>"},
         }) {
        EXPECT_EQ(Post(c.path, c.body, ann).status, 400) << c.what;
    }
    EXPECT_EQ(Post("/social/v1/me/feed", R"({"link":"https://zindle.example","name":"Zindle","caption":"Score 12"})", ann).status,
              200);

    // The server's own picture code supplies a real PNG, so the photo passes the check that the
    // GIF below fails.
    const std::string png = SocialEndpoints::PictureFor("Photo", 20);
    httplib::MultipartFormDataItems photo = {{"image", png, "Zindle.png", "image/png"}, {"message", "My best", "", ""}};
    const auto posted = m_http.Post("/social/v1/me/photos", Bearer(ann), photo);
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 200) << posted->body;
    httplib::MultipartFormDataItems notPng = {{"image", "GIF89a....", "x.gif", "image/gif"}};
    EXPECT_EQ(m_http.Post("/social/v1/me/photos", Bearer(ann), notPng)->status, 400);

    const std::string posts = Admin({"social", "posts", "Ann"});
    EXPECT_NE(posts.find("apprequest"), std::string::npos) << posts;
    EXPECT_NE(posts.find("COME PLAY!"), std::string::npos) << posts;
    EXPECT_NE(posts.find("feed"), std::string::npos) << posts;
    EXPECT_NE(posts.find("Score 12"), std::string::npos) << posts;
    EXPECT_NE(posts.find("My best"), std::string::npos) << posts;
    const std::string photoId = std::string(Json(Reply{posted->status, posted->body})["id"].get_string().value());
    // The photo is stored under the id from the answer and must equal the upload byte for byte.
    EXPECT_EQ(ReadFile(m_server.DataDir() + "/social/photos/" + photoId + ".png"), png);
}

TEST_F(SocialNetworkLive, AdminRefusesBadNamesAndUnknownAccounts)
{
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Exit code 1 is for a proper command that is refused: an empty name, one of digits alone, one
    // with a control character, or accounts that do not exist. Exit code 2 is for wrong usage: a
    // missing name or an unknown subcommand.
    for (const Case& c : {Case{{"social", "add", ""}, 1}, Case{{"social", "add", "12345"}, 1},
                          Case{{"social", "add", std::string("bell\x07")}, 1}, Case{{"social", "befriend", "Zed", "Yan"}, 1},
                          Case{{"social", "expire"}, 2}, Case{{"social", "frobnicate"}, 2}}) {
        EXPECT_EQ(m_server.RunAdmin(c.arguments).exitCode, c.exitCode) << c.arguments.back();
    }
    EXPECT_EQ(m_server.RunAdmin({"social", "add", "Ann"}).exitCode, 0);
    EXPECT_EQ(m_server.RunAdmin({"social", "add", "Ann"}).exitCode, 1) << "a taken name";
}

// The backend's "facebook" login, with the network in process.
class SocialLogins : public BackendFixture {
protected:
    std::string Login(const std::string& account)
    {
        return R"("login":{"type":"facebook","token":)" + JsonFields::Quoted(m_social.Token(account, m_now)) + "}";
    }
    // The user's id may stand at the top of the answer or inside "login", so both places are
    // tried. If neither has it, a failure is recorded and 0 returned.
    std::int64_t UserOf(simdjson::dom::element answer)
    {
        std::int64_t id = 0;
        if (answer["user"]["id"].get(id) != simdjson::SUCCESS) {
            EXPECT_EQ(answer["login"]["user"]["id"].get(id), simdjson::SUCCESS);
        }
        return id;
    }

    SocialFixture m_social;
};

TEST_F(SocialLogins, FriendsOnTheNetworkBecomeFriendsOnTheBackend)
{
    // The friendship exists before either has a backend user. When Ann logs in there is no Bob to
    // link her to, so the two can be linked only once Bob's login has created him.
    m_social.Network().Befriend(m_social.Account("Ann").id, m_social.Account("Bob").id);
    const std::int64_t ann = UserOf(Call("/user/login/create", Login("Ann")));
    const std::int64_t bob = UserOf(Call("/user/login/create", Login("Bob")));
    EXPECT_TRUE(m_store.AreFriends(ann, bob));

    // Befriended on the network after both signed in: their next login links them.
    const std::int64_t cid = UserOf(Call("/user/login/create", Login("Cid")));
    EXPECT_FALSE(m_store.AreFriends(ann, cid));
    m_social.Network().Befriend(m_social.Account("Ann").id, m_social.Account("Cid").id);
    // The same id shows that the login found the existing user. Ann does not log in again, so
    // Cid's login alone has to bring the new friendship over.
    EXPECT_EQ(UserOf(Call("/user/login/login", Login("Cid"))), cid);
    EXPECT_TRUE(m_store.AreFriends(ann, cid));
    // Both are friends of Ann, which must not make them friends of each other.
    EXPECT_FALSE(m_store.AreFriends(bob, cid));
}

TEST_F(SocialLogins, ATokenTheNetworkNoLongerAcceptsIsRefusedAsAnInvalidSocialToken)
{
    // One token is kept for the whole test instead of calling Login again, so that the token being
    // expired is the very one sent afterwards.
    const std::string token = m_social.Token("Ann", m_now);
    const std::string login = R"("login":{"type":"facebook","token":)" + JsonFields::Quoted(token) + "}";
    ASSERT_EQ(ErrorCode(Call("/user/login/create", login)), 0);
    EXPECT_EQ(ErrorCode(Call("/user/login/login", login)), 0);
    m_social.Network().ExpireTokens(m_social.Account("Ann").id, m_now);
    EXPECT_EQ(ErrorCode(Call("/user/login/login", login)), BackendErrors::InvalidFacebookToken);
    // Upgrading an anonymous player takes another path than logging in, and must refuse the
    // expired token with the same code.
    const Player anonymous = CreateAndLogin();
    EXPECT_EQ(ErrorCode(Call("/user/login/upgrade", login, anonymous.session)), BackendErrors::InvalidFacebookToken);
}

} // namespace
} // namespace Zindle::Server::Testing
