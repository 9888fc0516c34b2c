#include "key_file.h"

#include <cstring>

namespace {

// id-ecPublicKey (1.2.840.10045.2.1) and prime256v1 (1.2.840.10045.3.1.7),
// each with its OBJECT IDENTIFIER tag and length.
const uint8_t kEcPublicKeyOid[] = {0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01};
const uint8_t kP256Oid[] = {0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07};

const char kPkcs8Label[] = "PRIVATE KEY";
const char kSec1Label[] = "EC PRIVATE KEY";

void Wipe(std::string& s) {
  volatile char* p = &s[0];
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
}
void Wipe(std::vector<uint8_t>& v) {
  volatile uint8_t* p = v.data();
  for (size_t i = 0; i < v.size(); ++i) p[i] = 0;
}

// One DER element: tag, then its contents [begin, end) within the buffer.
struct Element {
  uint8_t tag = 0;
  size_t begin = 0;
  size_t end = 0;
};

// Reads the element at pos (definite lengths of up to 2 bytes: a key file
// is small) and moves pos past it. False when it runs past limit.
bool ReadElement(const std::vector<uint8_t>& der, size_t& pos, size_t limit, Element& out) {
  if (pos + 2 > limit) return false;
  out.tag = der[pos];
  size_t length = der[pos + 1];
  if (length == 0x80) return false;  // indefinite: not DER
  size_t header = 2;
  if (length == 0x81 || length == 0x82) {
    const size_t bytes = length & 0x7f;
    if (pos + 2 + bytes > limit) return false;
    length = 0;
    for (size_t i = 0; i < bytes; ++i) length = (length << 8) | der[pos + 2 + i];
    header += bytes;
  } else if (length > 0x80) {
    return false;
  }
  out.begin = pos + header;
  out.end = out.begin + length;
  if (out.end > limit) return false;
  pos = out.end;
  return true;
}

bool Equals(const std::vector<uint8_t>& der, const Element& e, const uint8_t* bytes, size_t size) {
  return e.end - e.begin + 2 == size && e.tag == bytes[0] &&
         std::memcmp(&der[e.begin], bytes + 2, size - 2) == 0;
}

bool IsSmallInteger(const std::vector<uint8_t>& der, const Element& e, uint8_t value) {
  return e.tag == 0x02 && e.end == e.begin + 1 && der[e.begin] == value;
}

// ECPrivateKey (RFC 5915): version 1, the scalar, optional [0] curve (must
// be P-256 when present), [1] the public point (required: the Windows tool
// cannot compute it from the scalar).
bool ReadEcPrivateKey(const std::vector<uint8_t>& der, size_t pos, size_t limit, bool needCurve,
                      P256PrivateKey& key, std::string& why) {
  Element seq, version, scalar;
  if (!ReadElement(der, pos, limit, seq) || seq.tag != 0x30 || pos != limit) return false;
  pos = seq.begin;
  if (!ReadElement(der, pos, seq.end, version) || !IsSmallInteger(der, version, 1) ||
      !ReadElement(der, pos, seq.end, scalar) || scalar.tag != 0x04)
    return false;
  const size_t scalarSize = scalar.end - scalar.begin;
  if (scalarSize > key.d.size()) why = "not an ECDSA P-256 key";  // a larger curve's scalar
  if (scalarSize == 0 || scalarSize > key.d.size()) return false;
  key.d.fill(0);
  std::memcpy(key.d.data() + key.d.size() - scalarSize, &der[scalar.begin], scalarSize);
  bool havePoint = false;
  while (pos < seq.end) {
    Element tagged, inner;
    if (!ReadElement(der, pos, seq.end, tagged)) return false;
    size_t innerPos = tagged.begin;
    if (!ReadElement(der, innerPos, tagged.end, inner)) return false;
    if (tagged.tag == 0xa0) {
      if (!Equals(der, inner, kP256Oid, sizeof kP256Oid)) {
        why = "not an ECDSA P-256 key";
        return false;
      }
      needCurve = false;
    } else if (tagged.tag == 0xa1) {
      // BIT STRING: no unused bits, then the uncompressed point 04 || X || Y.
      if (inner.tag != 0x03 || inner.end - inner.begin != 2 + key.point.size() || der[inner.begin] != 0 ||
          der[inner.begin + 1] != 0x04) {
        why = "its public key is not stored as an uncompressed point (this tool reads only that form)";
        return false;
      }
      std::memcpy(key.point.data(), &der[inner.begin + 2], key.point.size());
      havePoint = true;
    }
  }
  if (needCurve) {
    why = "it does not name its curve";
    return false;
  }
  if (!havePoint) why = "it does not carry its public key";
  return havePoint;
}

// PrivateKeyInfo (RFC 5208): version 0, the algorithm (id-ecPublicKey on
// P-256), the ECPrivateKey in an OCTET STRING.
bool ReadPkcs8(const std::vector<uint8_t>& der, P256PrivateKey& key, std::string& why) {
  size_t pos = 0;
  Element seq, version, algorithm, type, curve, wrapped;
  if (!ReadElement(der, pos, der.size(), seq) || seq.tag != 0x30 || pos != der.size()) return false;
  pos = seq.begin;
  if (!ReadElement(der, pos, seq.end, version) || !IsSmallInteger(der, version, 0) ||
      !ReadElement(der, pos, seq.end, algorithm) || algorithm.tag != 0x30)
    return false;
  size_t algPos = algorithm.begin;
  if (!ReadElement(der, algPos, algorithm.end, type) ||
      !Equals(der, type, kEcPublicKeyOid, sizeof kEcPublicKeyOid) ||
      !ReadElement(der, algPos, algorithm.end, curve) || !Equals(der, curve, kP256Oid, sizeof kP256Oid)) {
    why = "not an ECDSA P-256 key";
    return false;
  }
  if (!ReadElement(der, pos, seq.end, wrapped) || wrapped.tag != 0x04) return false;
  // Attributes ([0]) may follow; nothing in them matters for signing.
  return ReadEcPrivateKey(der, wrapped.begin, wrapped.end, false, key, why);
}

// The DER between "-----BEGIN label-----" and "-----END label-----".
bool PemBody(const std::string& text, const std::string& label, std::vector<uint8_t>& der) {
  const std::string begin = "-----BEGIN " + label + "-----";
  const std::string end = "-----END " + label + "-----";
  const size_t start = text.find(begin);
  if (start == std::string::npos) return false;
  const size_t stop = text.find(end, start + begin.size());
  if (stop == std::string::npos) return false;
  std::string base64;
  for (size_t i = start + begin.size(); i < stop; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') base64 += c;
  }
  const bool ok = Base64Decode(base64, der);
  Wipe(base64);
  return ok;
}

}  // namespace

P256PrivateKey::~P256PrivateKey() {
  volatile uint8_t* p = d.data();
  for (size_t i = 0; i < d.size(); ++i) p[i] = 0;
}

std::string FormatPrivateKeyFile(const P256PrivateKey& key) {
  // The 138 bytes OpenSSL writes for a P-256 key: PrivateKeyInfo around an
  // ECPrivateKey with the public point and without the curve (PKCS#8 names
  // it outside).
  std::vector<uint8_t> der = {0x30, 0x81, 0x87, 0x02, 0x01, 0x00, 0x30, 0x13};
  der.insert(der.end(), kEcPublicKeyOid, kEcPublicKeyOid + sizeof kEcPublicKeyOid);
  der.insert(der.end(), kP256Oid, kP256Oid + sizeof kP256Oid);
  const uint8_t inner[] = {0x04, 0x6d, 0x30, 0x6b, 0x02, 0x01, 0x01, 0x04, 0x20};
  der.insert(der.end(), inner, inner + sizeof inner);
  der.insert(der.end(), key.d.begin(), key.d.end());
  const uint8_t point[] = {0xa1, 0x44, 0x03, 0x42, 0x00, 0x04};
  der.insert(der.end(), point, point + sizeof point);
  der.insert(der.end(), key.point.begin(), key.point.end());
  std::string base64 = Base64Encode(der.data(), der.size());
  Wipe(der);
  std::string text = std::string("-----BEGIN ") + kPkcs8Label + "-----\n";
  for (size_t i = 0; i < base64.size(); i += 64) text += base64.substr(i, 64) + "\n";
  text += std::string("-----END ") + kPkcs8Label + "-----\n";
  Wipe(base64);
  return text;
}

bool ParsePrivateKeyFile(const std::string& text, P256PrivateKey& key, std::string& why) {
  why.clear();
  std::vector<uint8_t> der;
  bool ok = false;
  if (text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
      text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos) {
    why = "an encrypted key (launcher-pack reads unencrypted keys only)";
    return false;
  }
  if (PemBody(text, kPkcs8Label, der)) {
    ok = ReadPkcs8(der, key, why);
  } else if (PemBody(text, kSec1Label, der)) {
    ok = ReadEcPrivateKey(der, 0, der.size(), true, key, why);
  }
  Wipe(der);
  if (!ok && why.empty()) why = "not an unencrypted PEM private key";
  return ok;
}
