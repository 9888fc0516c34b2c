#pragma once
// Whether an updateKey names a point of the P-256 curve. A key that decodes
// to 64 bytes but lies off the curve is accepted by no verifier, so a build
// carrying it can never update; only the native tool, which has OpenSSL,
// can tell (the Windows tool answers Unchecked).

#include "update/update_signature.h"

enum class PointCheck { OnCurve, NotOnCurve, Unchecked };

PointCheck CheckP256Point(const P256PublicKey& key);
