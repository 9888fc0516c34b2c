#include "key_check.h"

#ifdef _WIN32

PointCheck CheckP256Point(const P256PublicKey&) { return PointCheck::Unchecked; }

#else

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>

#include <cstring>
#include <memory>

namespace {

struct GroupFree {
  void operator()(EC_GROUP* p) const { EC_GROUP_free(p); }
};
struct PointFree {
  void operator()(EC_POINT* p) const { EC_POINT_free(p); }
};

}  // namespace

PointCheck CheckP256Point(const P256PublicKey& key) {
  std::unique_ptr<EC_GROUP, GroupFree> group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
  std::unique_ptr<EC_POINT, PointFree> point(group ? EC_POINT_new(group.get()) : nullptr);
  if (!point) return PointCheck::Unchecked;
  // X || Y is the uncompressed encoding without its leading 04 byte.
  unsigned char encoded[1 + sizeof(P256PublicKey)];
  encoded[0] = 0x04;
  std::memcpy(encoded + 1, key.data(), key.size());
  // oct2point already refuses a point off the curve; the explicit test
  // keeps the answer independent of that detail.
  const bool on = EC_POINT_oct2point(group.get(), point.get(), encoded, sizeof encoded, nullptr) == 1 &&
                  EC_POINT_is_on_curve(group.get(), point.get(), nullptr) == 1;
  ERR_clear_error();
  return on ? PointCheck::OnCurve : PointCheck::NotOnCurve;
}

#endif
