/*
 * Checks the text forms of keys and signatures: Base64 both ways, the one-line public key and the
 * one-line signature file. The round-trip tests feed the formatter's output, plain and with extra
 * blanks or other line endings, to the parser and compare the bytes. The rejection tests spoil
 * texts in several ways, and SCOPED_TRACE names the one that slipped through.
 */
#include "update/update_signature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// 7 is odd, so i * 7 gives a different low byte for each index below 256: 0xF0, 0xF7, 0xFE and so
// on. A swapped, shifted or lost byte therefore shows in a comparison.
P256Signature SampleSignature() {
  P256Signature sig;
  for (size_t i = 0; i < sig.size(); ++i) sig[i] = static_cast<uint8_t>(0xF0 ^ (i * 7));
  return sig;
}

bool ParseSigText(const std::string& text, P256Signature& sig) {
  return ParseSignatureFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), sig);
}

}  // namespace

// RFC 4648's test vectors, both ways.
TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const char* const pairs[][2] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& pair : pairs) {
    const std::string plain = pair[0];
    SCOPED_TRACE(plain);
    EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), pair[1]);
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(Base64Decode(pair[1], decoded));
    EXPECT_EQ(decoded, Bytes(plain));
  }
}

TEST(Base64, RejectsMalformedText) {
  // Missing or misplaced padding, a character outside the alphabet, and blanks or line breaks
  // inside. Zg==Zm9v joins two texts that are valid alone, so a decoder must allow padding only at
  // the very end.
  const char* const bad[] = {"Zg=",  "Zg",       "Z===",      "====",   "Zg=a",
                             "=Zm9", "Zm9v!A==", "Zm9v Zg==", "Zm\n9v", "Zg==Zm9v"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::vector<uint8_t> out;
    EXPECT_FALSE(Base64Decode(text, out));
  }
}

TEST(PublicKeyText, RoundTripsAndIgnoresSurroundingBlanks) {
  P256PublicKey key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(255 - i);
  const std::string text = FormatPublicKeyText(key);
  // 5 characters of prefix plus 88 of Base64: 64 bytes make 22 groups of 4, the last one padded.
  EXPECT_EQ(text.size(), 93u);
  EXPECT_EQ(text.compare(0, 5, "P256:"), 0);

  for (const std::string& variant : {text, " \t" + text + "\r\n"}) {
    P256PublicKey parsed{};
    ASSERT_TRUE(ParsePublicKeyText(variant, parsed));
    EXPECT_EQ(parsed, key);
  }
}

TEST(PublicKeyText, RejectsAnythingButA64ByteKey) {
  P256PublicKey key{};
  key.fill(0x11);
  const std::string good = FormatPublicKeyText(key);
  const std::string body = good.substr(5);
  const std::vector<uint8_t> short63(63, 0x11);
  const std::vector<uint8_t> long65(65, 0x11);
  // The truncated text loses one whole group of 4. Its remaining 84 characters are still valid
  // Base64 but hold 63 bytes, so only the length gives it away.
  const std::string bad[] = {
      "",
      "P256:",
      body,            // no prefix
      "p256:" + body,  // prefix is case sensitive
      "P384:" + body,
      "P256: " + body,  // blank inside
      "P256:" + Base64Encode(short63.data(), short63.size()),
      "P256:" + Base64Encode(long65.data(), long65.size()),
      good.substr(0, good.size() - 4),  // truncated
      "P256-SHA256:" + body,            // a signature's prefix
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    P256PublicKey parsed{};
    EXPECT_FALSE(ParsePublicKeyText(text, parsed));
  }
}

TEST(SignatureFile, IsOnePrefixedLine) {
  const P256Signature sig = SampleSignature();
  const std::string file = FormatSignatureFile(sig);
  EXPECT_EQ(file, "P256-SHA256:" + Base64Encode(sig.data(), sig.size()) + "\n");

  for (const std::string& variant : {file, file.substr(0, file.size() - 1) + "\r\n"}) {
    P256Signature parsed{};
    ASSERT_TRUE(ParseSigText(variant, parsed));
    EXPECT_EQ(parsed, sig);
  }
}

TEST(SignatureFile, RejectsDamagedFiles) {
  const std::string good = FormatSignatureFile(SampleSignature());
  // 12 is the length of the prefix P256-SHA256: with its colon. The last text keeps its length and
  // has character 40 replaced by a NUL, which code working on C strings would take for the end.
  const std::string bad[] = {
      "",
      "P256-SHA256:\n",
      good.substr(0, good.size() - 5) + "\n",           // truncated
      good.substr(12),                                  // no prefix
      "P256:" + good.substr(12),                        // a key's prefix
      good + good,                                      // two signatures
      good + std::string(kMaxSignatureFileBytes, ' '),  // oversized
      std::string(good.data(), 40) + std::string(1, '\0') + good.substr(41),
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    P256Signature parsed{};
    EXPECT_FALSE(ParseSigText(text, parsed));
  }
  P256Signature parsed{};
  // No buffer at all, while the empty string in the table still passes a valid pointer.
  EXPECT_FALSE(ParseSignatureFile(nullptr, 0, parsed));
}
