/*
 * Takes a directory for one process with a non-blocking exclusive flock on a file in it, then
 * writes the process id there. When the lock is taken, the refused process reads that id back and
 * looks in /proc to learn which user unit runs the holder and whether it shows windows. describe()
 * turns those findings into advice on stopping it. The lock lasts as long as the descriptor inside
 * the returned object.
 */
#include "service/outputs/OutputDirectoryLock.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace oru::service {

using platform::describe;
using platform::Error;
using platform::FileDescriptor;
using platform::posixError;
using platform::Result;
namespace {

// How long a refused service waits for the holder's process id to appear in the file: the
// holder writes it just after it took the lock.
constexpr int holderReadAttempts = 50;
// With a pause before each attempt but the first, the wait is at most 49 pauses, about half a
// second.
constexpr auto holderReadPause = std::chrono::milliseconds(10);

// Signal 0 delivers nothing and only checks that the process exists; EPERM means it exists but
// belongs to someone else. Zero and negative ids are kept out because kill() reads them as process
// groups.
bool isRunning(pid_t process) {
    return process > 0 && (::kill(process, 0) == 0 || errno == EPERM);
}

// The running process whose id the lock file holds, if any.
std::optional<pid_t> readHolder(int fd) {
    std::array<char, 32> text{};
    const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    // An empty file means the holder has the lock but has not written its id yet; acquire() then
    // tries again.
    if (got <= 0) return std::nullopt;
    pid_t process = 0;
    const char* end = text.data() + got;
    const auto [rest, error] = std::from_chars(text.data(), end, process);
    // The number must end the text or be followed by a newline, as in "1234\n". An id left by a
    // process that has ended is refused by isRunning.
    if (error != std::errc{} || (rest != end && *rest != '\n') || !isRunning(process)) {
        return std::nullopt;
    }
    return process;
}

// Finds nothing if the process has ended in the meantime and its /proc entry is gone.
std::optional<std::string> userUnitOf(pid_t process, std::string_view program) {
    std::ifstream file("/proc/" + std::to_string(process) + "/cgroup");
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return userServiceUnit(text.str(), program);
}

bool showsWindows(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/cmdline");
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    return asksForWindows(text.str());
}

}  // namespace

bool asksForWindows(std::string_view commandLine) {
    std::size_t start = commandLine.find('\0');  // after the program's name
    // `start` is the NUL before the next argument. In "prog\0--window\0" it is first 4, and the
    // argument begins at 5; the closing NUL has nothing after it and ends the loop. An argument
    // "--" ends the search.
    while (start != std::string_view::npos && start + 1 < commandLine.size()) {
        const std::size_t end = commandLine.find('\0', start + 1);
        const std::string_view argument = commandLine.substr(
            start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1);
        if (argument == "--window") return true;
        if (argument == "--") return false;
        start = end;
    }
    return false;
}

std::string describe(const OutputDirectoryInUse& inUse) {
    // Appended rather than "literal" + string: GCC 12 warns falsely about the latter at -O3.
    const std::string where = std::string("\"").append(inUse.directory.string()).append("\"");
    if (!inUse.holder) {
        return "another widget service already draws into " + where +
               "; stop it first, or give this one another --output";
    }
    const std::string process = std::to_string(*inUse.holder);
    // A unit is stopped through systemd, which may start it again if only its process is killed.
    const std::string stop =
        inUse.userUnit ? "systemctl --user stop " + *inUse.userUnit : "kill " + process;
    return "another widget service (process " + process + ") already draws into " + where +
           "; stop it with \"" + stop + "\", or give this one another --output";
}

std::optional<std::string> userServiceUnit(std::string_view controlGroups,
                                           std::string_view program) {
    while (!controlGroups.empty()) {
        const std::size_t lineEnd = controlGroups.find('\n');
        const std::string_view line = controlGroups.substr(0, lineEnd);
        controlGroups.remove_prefix(lineEnd == std::string_view::npos ? controlGroups.size()
                                                                      : lineEnd + 1);
        // "<hierarchy>:<controllers>:<path>"; systemd's own hierarchy has no controllers (the
        // unified one) or is named "name=systemd".
        const std::size_t first = line.find(':');
        // Guards the missing first colon, since npos + 1 would wrap to 0 and search from the
        // start. Later colons belong to the path.
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        if (!controllers.empty() && controllers != "name=systemd") continue;
        const std::string_view path = line.substr(second + 1);
        const std::string_view unit = path.substr(path.rfind('/') + 1);
        // Directly under the user's service manager's tree, and the program's own.
        const bool underUserManager = path.find("/user@") != std::string_view::npos;
        // The character after the program's name must be a separator, so
        // "oru-quota-widgets.service" is not taken for a unit of "oru-quota-widget".
        const bool programs = unit.starts_with(program) && unit.size() > program.size() &&
                              (unit[program.size()] == '.' || unit[program.size()] == '@' ||
                               unit[program.size()] == '-');
        if (underUserManager && programs && unit.ends_with(".service")) return std::string(unit);
    }
    return std::nullopt;
}

std::expected<OutputDirectoryLock, OutputDirectoryLock::Refusal> OutputDirectoryLock::acquire(
    const std::filesystem::path& directory, std::string_view program) {
    const std::filesystem::path path = directory / outputLockFileName;
    auto failure = [&](int error, std::string_view what) {
        return std::unexpected(
            Refusal(posixError(error, std::string(what) + " \"" + path.string() + "\"")));
    };
    // Opened without O_TRUNC, since the file may hold the id of a running holder. O_CLOEXEC keeps
    // programs started later from inheriting the descriptor, and with it the lock.
    FileDescriptor file(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    if (!file) return failure(errno, "cannot make the lock file");
    const int fd = file.get();
    struct stat status {};
    if (::fstat(fd, &status) != 0) return failure(errno, "cannot inspect the lock file");
    if (!S_ISREG(status.st_mode)) return failure(EINVAL, "not a regular file:");

    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK alone means that another holder has the lock; other errors are reported as
        // failures.
        if (errno != EWOULDBLOCK) return failure(errno, "cannot lock");
        OutputDirectoryInUse inUse{.directory = directory, .holder = {}, .userUnit = {}};
        for (int attempt = 0; attempt < holderReadAttempts && !inUse.holder; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(holderReadPause);
            inUse.holder = readHolder(fd);
        }
        if (inUse.holder) {
            inUse.userUnit = userUnitOf(*inUse.holder, program);
            inUse.showsWindows = showsWindows(*inUse.holder);
        }
        return std::unexpected(Refusal(std::move(inUse)));
    }
    const std::string text = std::to_string(::getpid()) + "\n";
    // The file is emptied only now that the lock is held, so a refused process never wipes the
    // holder's id.
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        return failure(errno, "cannot write the lock file");
    }
    return OutputDirectoryLock(std::move(file));
}

}  // namespace oru::service
