// VerifyUpdateSignature against the platform's cryptography - BCrypt in the
// Windows builds (under Wine in our runs), GnuTLS in the Linux client's -
// with a payload, keys and signatures written by the native launcher-pack
// (fixtures/README.md). Every damaged case starts from the good one and
// changes one thing, so a false result can only come from that change.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "update/update_signature.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixtures live in "fixtures" beside the Windows test program (Wine sees the
// build tree under another name); the native build names their folder.
FILE* OpenFixture(const char* name) {
#ifdef _WIN32
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring full(path, length);
  // The + 1 keeps the backslash, so "C:\t\a.exe" becomes "C:\t\fixtures\".
  full = full.substr(0, full.find_last_of(L'\\') + 1) + L"fixtures\\";
  for (const char* c = name; *c; ++c) full += static_cast<wchar_t>(*c);  // ASCII names
  return _wfopen(full.c_str(), L"rb");
#else
  return std::fopen((std::string(SIGNATURE_FIXTURES_DIR) + "/" + name).c_str(), "rb");
#endif
}

// Reads the whole file in blocks of up to 4096 bytes. A missing file is reported as a failure but
// yields empty data, because a function that returns a value cannot use the ASSERT macros; the
// size check in SetUp() then stops the test.
Bytes Fixture(const char* name) {
  Bytes data;
  FILE* f = OpenFixture(name);
  if (f == nullptr) {
    ADD_FAILURE() << "missing fixture";
    return data;
  }
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) data.insert(data.end(), buffer, buffer + n);
  std::fclose(f);
  return data;
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool Verify(const Bytes& data, const std::string& key, const Bytes& sig) {
  return VerifyUpdateSignature(data.data(), data.size(), key, sig.data(), sig.size());
}

class UpdateSignature : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running. The rejecting tests depend on that:
  // with a missing or unreadable fixture they would see false for the wrong reason and pass.
  void SetUp() override {
    m_payload = Fixture("payload.bin");
    m_payloadSig = Fixture("payload.bin.sig");
    m_emptySig = Fixture("empty.bin.sig");
    m_keyA = Text(Fixture("key_a.pub"));
    m_keyB = Text(Fixture("key_b.pub"));
    ASSERT_EQ(m_payload.size(), 1505u);
    ASSERT_TRUE(Verify(m_payload, m_keyA, m_payloadSig)) << "the good case must pass first";
  }

  Bytes m_payload;
  Bytes m_payloadSig;
  Bytes m_emptySig;
  std::string m_keyA;
  std::string m_keyB;
};

TEST_F(UpdateSignature, AcceptsTheOperatorsSignature) {
  // The key file's own line end is part of the text passed here.
  EXPECT_EQ(m_keyA.back(), '\n');
  EXPECT_TRUE(Verify(m_payload, m_keyA, m_payloadSig));
  std::string trimmed = m_keyA;
  trimmed.pop_back();
  EXPECT_TRUE(Verify(m_payload, trimmed, m_payloadSig));

  // A signature saved with CR LF still reads.
  std::string crlf = Text(m_payloadSig);
  // Inserts before the final line feed, so the text ends in CR LF.
  crlf.insert(crlf.size() - 1, "\r");
  EXPECT_TRUE(Verify(m_payload, m_keyA, AsBytes(crlf)));

  // Empty data is valid input with a signature of its own, and a null pointer is accepted when the
  // length is 0.
  EXPECT_TRUE(VerifyUpdateSignature(nullptr, 0, m_keyA, m_emptySig.data(), m_emptySig.size()));
}

TEST_F(UpdateSignature, RejectsChangedData) {
  // Each entry edits its own copy of the payload. With 1505 bytes the middle one is at index 752,
  // and end() - 5 removes the byte at index 1500. Flipping a bit keeps the length, while the last
  // four entries change it.
  const std::pair<const char*, std::function<void(Bytes&)>> changes[] = {
      {"first byte", [](Bytes& d) { d.front() ^= 0x01; }},
      {"middle byte", [](Bytes& d) { d[d.size() / 2] ^= 0x80; }},
      {"last byte", [](Bytes& d) { d.back() ^= 0x01; }},
      {"byte appended", [](Bytes& d) { d.push_back(0); }},
      {"last byte dropped", [](Bytes& d) { d.pop_back(); }},
      {"CR LF made LF", [](Bytes& d) { d.erase(d.end() - 5); }},
      {"emptied", [](Bytes& d) { d.clear(); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.first);
    Bytes data = m_payload;
    change.second(data);
    EXPECT_FALSE(Verify(data, m_keyA, m_payloadSig));
  }
  // Null with a length above 0 must be refused before anything is read through the pointer.
  EXPECT_FALSE(VerifyUpdateSignature(nullptr, 5, m_keyA, m_payloadSig.data(), m_payloadSig.size()));
}

TEST_F(UpdateSignature, RejectsTheWrongKey) { EXPECT_FALSE(Verify(m_payload, m_keyB, m_payloadSig)); }

TEST_F(UpdateSignature, RejectsDamagedSignatures) {
  P256Signature good;
  ASSERT_TRUE(ParseSignatureFile(m_payloadSig.data(), m_payloadSig.size(), good));
  // Changes the parsed numbers and formats them again, so the result is still a well-formed
  // signature file. The refusal then has to come from checking the numbers and not from parsing
  // the text. r fills bytes 0 to 31 and s bytes 32 to 63.
  const auto withNumbers = [&](const std::function<void(P256Signature&)>& change) {
    P256Signature sig = good;
    change(sig);
    return AsBytes(FormatSignatureFile(sig));
  };
  const std::string text = Text(m_payloadSig);
  // The first four entries damage the text itself. For the fourth, size() - 5 drops the line feed
  // and four characters before it, and the line feed is put back, so just the encoded part is
  // short. The entry with other data is a genuine signature, but for the empty file.
  const std::pair<const char*, Bytes> damaged[] = {
      {"empty file", Bytes()},
      {"prefix only", AsBytes("P256-SHA256:\n")},
      {"truncated", AsBytes(text.substr(0, 60))},
      {"last 4 characters cut", AsBytes(text.substr(0, text.size() - 5) + "\n")},
      {"bit of r flipped", withNumbers([](P256Signature& s) { s[0] ^= 0x01; })},
      {"bit of s flipped", withNumbers([](P256Signature& s) { s[63] ^= 0x01; })},
      {"r and s swapped", withNumbers([](P256Signature& s) {
         for (size_t i = 0; i < 32; ++i) std::swap(s[i], s[32 + i]);
       })},
      {"all zero", withNumbers([](P256Signature& s) { s.fill(0); })},
      {"signature of other data", m_emptySig},
      {"key text as signature", AsBytes(m_keyA)},
  };
  for (const auto& entry : damaged) {
    SCOPED_TRACE(entry.first);
    EXPECT_FALSE(Verify(m_payload, m_keyA, entry.second));
  }
}

TEST_F(UpdateSignature, RejectsUnusableKeys) {
  P256PublicKey good;
  ASSERT_TRUE(ParsePublicKeyText(m_keyA, good));
  // Like withNumbers above: the text stays well formed and decodes to 64 bytes, X in the first 32
  // and Y in the last 32, so the point itself has to be refused.
  const auto withPoint = [&](const std::function<void(P256PublicKey&)>& change) {
    P256PublicKey key = good;
    change(key);
    return FormatPublicKeyText(key);
  };
  // One byte short of a point, encoded below behind a correct prefix, so the length check has to
  // catch it.
  const Bytes short63(good.begin(), good.end() - 1);
  // substr(5) cuts exactly the five characters "P256:". The off-curve entry flips the lowest bit
  // of the last byte of Y and leaves X as it was.
  const std::pair<const char*, std::string> keys[] = {
      {"missing", ""},
      {"garbage", "not a key"},
      {"no prefix", m_keyA.substr(5)},
      {"63 bytes", "P256:" + Base64Encode(short63.data(), short63.size())},
      {"point off the curve", withPoint([](P256PublicKey& k) { k[63] ^= 0x01; })},
      {"X and Y swapped", withPoint([](P256PublicKey& k) {
         for (size_t i = 0; i < 32; ++i) std::swap(k[i], k[32 + i]);
       })},
      {"all zero", withPoint([](P256PublicKey& k) { k.fill(0); })},
  };
  for (const auto& entry : keys) {
    SCOPED_TRACE(entry.first);
    EXPECT_FALSE(Verify(m_payload, entry.second, m_payloadSig));
  }
}

}  // namespace
