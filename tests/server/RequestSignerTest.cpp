/*
 * Pins the request signature to known results and checks how a signed body is taken apart. The
 * signer derives its key from a secret and a mask, then signs the message text; the envelope must
 * return that text byte for byte, because the signature covers the exact bytes and not the parsed
 * JSON.
 */
#include "server/src/RequestSigner.h"
#include "server/src/SignedEnvelope.h"
#include "tests/server/SignedClient.h"

#include <gtest/gtest.h>

namespace Zindle::Server {
namespace {

const std::string c_zeroNonce(64, '0');

std::string AbNonce()
{
    std::string nonce;
    for (int i = 0; i < 32; ++i) {
        nonce += "ab";
    }
    return nonce;
}

TEST(RequestSigner, DerivesTheKeyAndSignsTheKnownExamples)
{
    const auto mask = Testing::ExampleMask();
    // Each of the first 16 secret bytes is XORed with its mask byte: 0x00 gives a5, 0x01 gives a4
    // and 0x0f gives aa.
    RequestSigner signer(Testing::ExampleSecret(), mask);
    // Bytes 16 to 19 of the secret are zeroed, not mixed.
    EXPECT_EQ(signer.KeyText(), "a5a4a7a6a1a0a3a2adacafaea9a8abaa00000000");

    const std::string first = R"({"app_version":"1.0","nonce":")" + c_zeroNonce + R"("})";
    EXPECT_EQ(signer.Sign(first), "233bb35dfbed93d7ac420dd3396bb6f3ffdb3fa6");
    const std::string second = R"({"leaderboards":{"name":"QV_Normal","score":42},"session_id":"S1","app_version":"1.0","nonce":")"
        + AbNonce() + R"("})";
    EXPECT_EQ(signer.Sign(second), "1993cc4966599cfec10a6d382e7a0ffeb8d06d79");

    EXPECT_TRUE(signer.Verify(second, "1993cc4966599cfec10a6d382e7a0ffeb8d06d79"));
    EXPECT_FALSE(signer.Verify(second, "1993cc4966599cfec10a6d382e7a0ffeb8d06d78"));
    // A correct beginning is not enough; the whole hash has to match.
    EXPECT_FALSE(signer.Verify(second, "1993cc"));
    std::string tampered = second;
    // Index 20 is the "m" of "name", so a single changed byte must break the signature.
    tampered[20] = 'X';
    EXPECT_FALSE(signer.Verify(tampered, "1993cc4966599cfec10a6d382e7a0ffeb8d06d79"));
}

TEST(SignedEnvelope, TakesTheMessageAsTheExactBytesBetweenPrefixAndSuffix)
{
    // The message has a nested "key" member and a text that looks like the start of the suffix, so
    // a split at the first "key" would cut it short.
    const std::string message = R"({"a":{"key":1},"b":",\"key\":","nonce":"x"})";
    const std::string body = R"({"msg":)" + message + R"(,"key":"testkey","hash":"233bb35dfbed93d7ac420dd3396bb6f3ffdb3fa6"})";
    const auto envelope = SignedEnvelope::Split(body);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->message, message);
    EXPECT_EQ(envelope->key, "testkey");
    EXPECT_EQ(envelope->hash, "233bb35dfbed93d7ac420dd3396bb6f3ffdb3fa6");
}

TEST(SignedEnvelope, RefusesBodiesNotWrittenAsTheGameWritesThem)
{
    const char* cases[] = {
        "",
        "{}",
        R"({"key":"k","hash":"h","msg":{}})",
        R"({"msg":{},"key":"k"})",
        R"({"msg":{},"key":"k","hash":"h"} )",
        R"({"msg":{},"key":"k","hash":"h","extra":1})",
        R"({"msg":{},"key":"k","hash":"h")",
        R"({"msg":{},"key":1,"hash":"h"})",
        R"({"msg":{},"key": "k","hash":"h"})",
        R"({"msg":,"key":"k","hash":"h"})",
    };
    for (const char* body : cases) {
        EXPECT_FALSE(SignedEnvelope::Split(body)) << body;
    }
}

} // namespace
} // namespace Zindle::Server
