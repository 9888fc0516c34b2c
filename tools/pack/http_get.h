#pragma once
// A plain HTTP/1.0 GET for update-check, over a socket of our own, with
// OpenSSL's TLS for https:// (validated against the system's trust store and
// the host name, as the client validates); the dry run needs nothing that a
// libcurl would add. It follows the clients' request rules (http_rules.h):
// redirects by JudgeRedirect, the size and time limits, the user-agent, and
// says how a request failed in the clients' terms (FetchFailure) and in more
// words of its own. POSIX only (the update-check command is Linux-only).

#include <cstdint>
#include <string>
#include <vector>

#include "update/http_rules.h"

struct HttpGetResult {
  bool reached = false;  // a status line came back
  int status = 0;
  std::vector<uint8_t> body;
  FetchFailure failure;             // how it failed, in the clients' terms
  std::string problem;              // why it failed, for the operator
  bool speaksTls = false;           // an http:// URL, but the server answered in TLS
  bool certificateRefused = false;  // https://, and the certificate was not trusted
};

// GETs url ("http[s]://host[:port]/path"; the scheme in any letter case, as
// the client accepts it) with agent as its user-agent. Connect, send and
// receive are bounded by the client's own time limits; a body longer than
// limit, or shorter than its Content-Length, is a failure (problem says
// which). True only for a complete body with a 2xx status.
bool HttpGet(const std::string& url, uint64_t limit, const std::string& agent, HttpGetResult& result);
