#pragma once

// Errors of the services that the bridge and the widget use (files, fonts and drawing, the
// display, timers, reload requests), as values.
//
// An error has a domain, a code within that domain and a readable description; the bridge
// names all three in the one line it writes when a run fails. Operations that can fail return
// a `platform::Result<T>` holding either the value or the error.

#include <expected>
#include <string>
#include <string_view>

namespace oru::platform {

struct Error {
    std::string domain;
    long code = 0;
    std::string description;

    friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

// The file errors that this system raises itself, not passed on from the operating system:
// an input too large to read, and a container it will not use. The bridge's error line names
// their domain and code.
namespace FileError {

// The domain string and the codes are printed, and the hosts that read them know them by these
// very values: they stay as they are.
inline constexpr std::string_view domain = "NSCocoaErrorDomain";

enum Code : long {
    fileReadTooLarge = 263,
    fileWriteNoPermission = 513,
};

Error make(Code code, std::string description);

}  // namespace FileError

// An operating-system error: `errnoValue` in the POSIX domain, described as
// "<what>: <system message>".
inline constexpr std::string_view posixErrorDomain = "NSPOSIXErrorDomain";
Error posixError(int errnoValue, std::string_view what);

// "<description> (<domain> error <code>)", the form in which errors are reported to a person.
std::string describe(const Error& error);

}  // namespace oru::platform
