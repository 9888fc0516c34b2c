// One HTTP download into a local file for the Linux client's update worker,
// over libsoup's blocking API on the worker's own session. It keeps the
// contract of the Windows downloader (http_transfer_win.h) on what a failure
// leaves on disk, since the update steps decide from it what to clean up:
// only a complete body, within the size limit and as long as an announced
// Content-Length says, returns true; every other outcome leaves no file of
// its making at the local path. The file is created there, exclusively: a
// name that exists already (a file, a link) fails the download and is left
// as it is.
//
// Limits: libsoup's I/O timeout (connecting, sending, each wait for bytes)
// is the Windows receive limit; the size limit is checked against
// Content-Length before anything is written and against the bytes received
// (at most one byte past it is read). http and https URLs are fetched, https
// with the system's certificate validation (libsoup's default, never turned
// off); redirects are followed by our own rule (JudgeRedirect: a few hops,
// never from https down to http). The system's proxy settings apply; the
// session has no cache, so every request goes to the server. A refused
// certificate or redirect is named on standard error.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>

struct DownloadRequest {
  std::string url;                      // an http or https URL (BuildServerUrl)
  std::string localPath;                // where the body goes
  uint64_t maxBytes = 0;                // the most the body may have
  std::string agent;                    // the user-agent text
  GCancellable* cancellable = nullptr;  // cancelled: the download fails
};

// Blocks the calling thread until the transfer ends.
bool DownloadToFile(const DownloadRequest& request);

// Makes, on the calling thread, the GLib types a download uses (GTask,
// libsoup's session and message and what their classes need). Call it on the
// main thread before the worker starts: GLib 2.74's type system deadlocks
// when one thread registers a type while another initialises a class whose
// set-up needs that type - seen here as the main thread's first web view
// registering GTask while the worker's first request initialised a class
// that waited for it, both stuck for good.
void PrepareHttpTypes();
