// The Linux half of the update's transfer (http_transfer.h): FetchToFile
// over libsoup's blocking API on the worker's own session.
//
// Limits: libsoup's I/O timeout (connecting, sending, each wait for bytes)
// is the receive limit; the size limit is checked against Content-Length
// before anything is written and against the bytes received (at most one
// byte past it is read). http and https URLs are fetched, https with the
// system's certificate validation (libsoup's default, never turned off);
// redirects are followed by our own rule (JudgeRedirect). The system's proxy
// settings apply; the session has no cache, so every request goes to the
// server. A refused certificate or redirect is named on standard error.
#pragma once

// Makes, on the calling thread, the GLib types a download uses (GTask,
// libsoup's session and message and what their classes need). Call it on the
// main thread before the worker starts: GLib 2.74's type system deadlocks
// when one thread registers a type while another initialises a class whose
// set-up needs that type - seen here as the main thread's first web view
// registering GTask while the worker's first request initialised a class
// that waited for it, both stuck for good.
void PrepareHttpTypes();
