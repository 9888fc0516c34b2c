#pragma once
// launcher-pack keygen / sign: the operator's half of signed updates (the
// formats are described in src/update/update_signature.h).
//
//   launcher-pack keygen KEYFILE
//     Makes an ECDSA P-256 key pair. KEYFILE gets the private key (PKCS#8
//     PEM, unencrypted; mode 0600 on POSIX, on Windows a protected access
//     list that lets only the current user in), KEYFILE.pub the public key
//     text; the line to paste into [global] of cg.txt is printed. Neither
//     file may
//     exist yet: overwriting a key would orphan every client that trusts it.
//
//   launcher-pack sign FILE --key KEYFILE [--force]
//     Writes FILE.sig, the signature over FILE's exact bytes, and prints the
//     public key text of KEYFILE. When FILE is a packed launcher whose cg.txt
//     carries another updateKey, it refuses (naming both keys) unless --force.
//
// argv[0] is the command's own name ("keygen", "sign"), the rest its
// arguments. Exit codes: 0 done, 1 failed (files, keys, cryptography),
// 2 wrong usage. The native tool signs with OpenSSL, the Windows tool with
// BCrypt; their key files and signatures are the same.

#include <string>

#include "update/update_signature.h"

int RunKeygen(int argc, char** argv);
int RunSign(int argc, char** argv);

// A key file's text in memory, wiped when it goes.
struct SecretText {
  std::string text;
  ~SecretText();
};

// Reads the signing key file at path and its public half. False with why
// (naming path) when it cannot be read or is no P-256 private key.
bool ReadKeyFile(const std::string& path, SecretText& key, P256PublicKey& point, std::string& why);
