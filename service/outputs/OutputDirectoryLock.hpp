#pragma once

// The widget service's hold on its output directory: two services drawing into one directory
// would replace each other's pictures, so the second one refuses to start.
//
// The hold is an flock() on the file `.lock` in the directory, which holds the process id of
// the service that has it. The kernel lets go of the lock when the process ends, however it
// ends, so a killed service holds nothing up. The file itself stays: removing it could let two
// services lock two different files of the same name.

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileDescriptor.hpp"

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace oru::service {

inline constexpr std::string_view outputLockFileName = ".lock";

// Another running service already draws into the directory.
struct OutputDirectoryInUse {
    std::filesystem::path directory;
    std::optional<pid_t> holder;  // none when it could not be read
    // The user's service unit that runs the holder, such as "oru-quota-widget.service", when
    // the holder is one of the program's units.
    std::optional<std::string> userUnit;
    // Whether the holder shows windows on the desktop (it was started with --window), which a
    // second start of the windowed widget may ask it to show again.
    bool showsWindows = false;

    friend bool operator==(const OutputDirectoryInUse&, const OutputDirectoryInUse&) = default;
};

// One line for the person who started the second service: who draws into the directory and
// how to stop it.
std::string describe(const OutputDirectoryInUse& inUse);

// The user service unit of `program` that a process belongs to, from its control groups as
// /proc/<pid>/cgroup lists them: "oru-quota-widget.service" or "oru-quota-widget@x.service"
// under the user's service manager; none for anything else (a terminal's scope, another
// program's unit).
std::optional<std::string> userServiceUnit(std::string_view controlGroups,
                                           std::string_view program);

// Whether a process's command line, as /proc/<pid>/cmdline holds it (its arguments each ended
// by a NUL), asks for windows: an argument "--window" after the program's name.
bool asksForWindows(std::string_view commandLine);

class OutputDirectoryLock {
public:
    using Refusal = std::variant<OutputDirectoryInUse, platform::Error>;

    // Takes the directory for this process, which must have made it. Refused when another
    // service has it, or (as an error) when the lock file cannot be made: a symbolic link or
    // anything but a regular file at its name is not followed.
    static std::expected<OutputDirectoryLock, Refusal> acquire(
        const std::filesystem::path& directory, std::string_view program);

private:
    explicit OutputDirectoryLock(platform::FileDescriptor fd) : fd_(std::move(fd)) {}

    platform::FileDescriptor fd_;  // the lock file, locked: closing it lets go
};

}  // namespace oru::service
