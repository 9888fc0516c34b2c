// Two pieces of libstdc++'s runtime that launcher.exe defines itself, so
// that the static link leaves the library's own versions (and what they
// drag in) out: together about a fifth of the executable. Only launcher.exe
// links this file; the test programs keep the library's versions. What a
// player can observe does not change: our code throws nothing, and every
// place that catches stands where the system's code enters ours (the browser
// control's events and its NavigateComplete2 in activex_site_win.cpp and
// web_ui_controller_win.cpp, the page's JsCallClient in game_script_win.cpp)
// or where a worker thread starts (address_lookup_win.cpp,
// update_checker_win.cpp); each catches everything and asks nothing of
// what it caught.
//
// 1. The terminate handler. libstdc++'s default writes the type of the
//    uncaught exception to stderr, demangled, and aborts; the demangler and
//    the C library's printf come with it. A GUI program has no stderr to
//    read: ours aborts the same way, without the message.
// 2. The functions through which the library's inline code reports a
//    broken precondition (a string longer than max_size(), a position past
//    the end, a null C string). libstdc++ defines them all in one object
//    whose logic_error family holds copy-on-write strings, which brings in
//    the whole old string implementation and more. Here they throw the same
//    way, from the same places, as classes of the same standard families
//    where these cost nothing (bad_alloc, bad_cast, ...) and otherwise as
//    one small std::exception that carries the library's message. The
//    linker takes libstdc++'s object only for a symbol it lacks, and every
//    one it defines is defined here, so should a new use of the library
//    need that object after all, the link fails on the duplicate
//    definitions instead of silently growing.
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryError : public std::exception {
 public:
  explicit LibraryError(const char* what) noexcept : m_what(what ? what : "std::exception") {}
  const char* what() const noexcept override { return m_what; }

 private:
  // The library passes string literals: nothing to own.
  const char* m_what;
};

}  // namespace

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* what) { throw LibraryError(what); }
void __throw_domain_error(const char* what) { throw LibraryError(what); }
void __throw_invalid_argument(const char* what) { throw LibraryError(what); }
void __throw_length_error(const char* what) { throw LibraryError(what); }
void __throw_out_of_range(const char* what) { throw LibraryError(what); }
// The format's arguments (positions, sizes) are left out of the message.
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryError(format); }
void __throw_runtime_error(const char* what) { throw LibraryError(what); }
void __throw_range_error(const char* what) { throw LibraryError(what); }
void __throw_overflow_error(const char* what) { throw LibraryError(what); }
void __throw_underflow_error(const char* what) { throw LibraryError(what); }

}  // namespace std
