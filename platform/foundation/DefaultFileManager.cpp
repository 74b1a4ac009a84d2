#include "platform/foundation/DefaultFileManager.hpp"

#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/PathComponent.hpp"
#include "platform/foundation/PrivateFolder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace oru::platform {
namespace {

std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '"');
    text.append(path.native()).push_back('"');
    return text;
}

// Directories are made for the user alone, as the base-directory convention asks, and stay
// usable by their owner whatever the file-creation mask takes away.
constexpr mode_t ownerOnlyDirectory = 0700;

Result<void> makeDirectory(const std::filesystem::path& path) {
    auto failure = [&](int error) {
        return std::unexpected(posixError(error, "could not create the directory " + quoted(path)));
    };
    if (::mkdir(path.c_str(), ownerOnlyDirectory) == 0) {
        // By path: a descriptor of a directory that the mask left unreadable cannot be had.
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) return failure(errno);
        if (S_ISDIR(status.st_mode) && (status.st_mode & S_IRWXU) != S_IRWXU &&
            ::chmod(path.c_str(), (status.st_mode & 07777) | S_IRWXU) != 0) {
            return failure(errno);
        }
        return {};
    }
    if (errno != EEXIST) return failure(errno);
    // Something has the name: a directory (or a link to one) is success. When it cannot be
    // looked at, that is the cause to report (a link into a folder this user may not enter,
    // say), not that the name exists.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return failure(errno);
    if (!S_ISDIR(status.st_mode)) return failure(ENOTDIR);
    return {};
}

Result<void> writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(posixError(errno, "could not write " + quoted(path)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Temporary files are named ".<target>.XXXXXX.tmp" and locked while they are written. Earlier
// versions named them ".<target>.XXXXXX" and took no lock.
constexpr std::string_view temporarySuffix = ".tmp";
constexpr mode_t ownerReadWrite = 0600;
// How old an unlocked file of the earlier naming must be to count as abandoned: far longer than
// any write takes.
constexpr time_t earlierNamingAbandonedAfterSeconds = 10 * 60;

std::string temporaryName(std::string_view targetName, std::string_view randomPart) {
    std::string name(1, '.');
    name.append(targetName).append(1, '.').append(randomPart).append(temporarySuffix);
    return name;
}

bool lockWaiting(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

enum class TemporaryNaming { none, current, earlier };

// Which naming of a temporary file of `targetName` `name` has: the target's name after a dot
// and before a dot, then six letters or digits, then the suffix (or, of earlier versions, none).
TemporaryNaming temporaryNaming(std::string_view name, std::string_view targetName) {
    if (name.size() < targetName.size() + 2 || name[0] != '.' ||
        name.substr(1, targetName.size()) != targetName || name[targetName.size() + 1] != '.') {
        return TemporaryNaming::none;
    }
    std::string_view rest = name.substr(targetName.size() + 2);
    constexpr std::size_t randomLength = 6;
    if (rest.size() < randomLength) return TemporaryNaming::none;
    for (char c : rest.substr(0, randomLength)) {
        bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) return TemporaryNaming::none;
    }
    rest.remove_prefix(randomLength);
    if (rest.empty()) return TemporaryNaming::earlier;
    return rest == temporarySuffix ? TemporaryNaming::current : TemporaryNaming::none;
}

// Removes the temporary files of `targetName` in the directory that writers killed before
// their rename left behind: files of this user's whose lock can be taken have no writer any
// more. A file of the earlier naming, which was never locked, goes only once it is older than
// any write takes, counted back from `now` (the time of the file just written, so that only
// the file system's clock is involved). Each file is checked to be the one that still has the
// name just before it is removed. Nothing here can fail the write: what cannot be removed
// stays.
void removeAbandonedTemporaryFiles(int directoryFd, std::string_view targetName, timespec now) {
    FileDescriptor listingFd(::dup(directoryFd));
    if (!listingFd) return;
    DIR* listing = ::fdopendir(listingFd.get());
    if (listing == nullptr) return;
    listingFd.release();  // closedir() closes it
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        const TemporaryNaming naming = temporaryNaming(entry->d_name, targetName);
        if (naming == TemporaryNaming::none) continue;
        FileDescriptor file(::openat(directoryFd, entry->d_name,
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat status {};
        struct stat named {};
        if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != user || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        if (naming == TemporaryNaming::earlier &&
            status.st_mtim.tv_sec > now.tv_sec - earlierNamingAbandonedAfterSeconds) {
            continue;
        }
        if (::fstatat(directoryFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == status.st_dev && named.st_ino == status.st_ino) {
            ::unlinkat(directoryFd, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

}  // namespace

DefaultFileManager::DefaultFileManager(UserDirectories directories)
    : directories_(std::move(directories)) {}

Result<std::filesystem::path> DefaultFileManager::containerURL(
    std::string_view appGroupIdentifier) const {
    auto noContainer = [&](const std::string& why) {
        return std::unexpected(FileError::make(FileError::fileWriteNoPermission,
                                               "no container directory for the app group \"" +
                                                   std::string(appGroupIdentifier) + "\": " + why));
    };
    // The identifier names one directory; anything that would lead elsewhere names none.
    if (!isSinglePathComponent(appGroupIdentifier)) {
        return noContainer("the identifier is not a single path component");
    }
    if (!directories_.dataHome) {
        return noContainer("neither XDG_DATA_HOME nor a home directory is an absolute path");
    }
    const std::filesystem::path container = *directories_.dataHome / appGroupIdentifier;

    // A folder that is there already must be this user's alone (see checkPrivateFolder): in a
    // folder of another user's, or one that others may write, somebody else could replace the
    // snapshot file. A symbolic link is followed only when this user made it, and to a folder
    // of this user's. A name that leads nowhere yet is the container to be created, and one
    // that leads to no folder fails when the folder is created.
    using Reason = FolderRefusal::Reason;
    const uid_t user = ::geteuid();
    auto refused = [&](const std::string& why) {
        return noContainer("refusing " + quoted(container) + ": " + why);
    };
    auto belongsToAnother = [&](const char* what, uid_t owner) {
        return refused(std::string(what) + " belongs to user " + std::to_string(owner) +
                       ", not to this user (" + std::to_string(user) + ")");
    };
    auto checked = checkPrivateFolder(container);
    const char* judged = "the folder";
    if (!checked && checked.error().reason == Reason::link) {
        // A link of this user's: the folder it leads to is judged in its place.
        std::error_code unresolved;
        const std::filesystem::path target = std::filesystem::canonical(container, unresolved);
        if (unresolved) return container;
        checked = checkPrivateFolder(target);
        judged = "the folder it links to";
    }
    if (checked) return container;
    const FolderRefusal& refusal = checked.error();
    switch (refusal.reason) {
        case Reason::anotherUsers:
            return belongsToAnother(
                refusal.found == std::filesystem::file_type::symlink ? "the link" : judged,
                refusal.owner);
        case Reason::writableByOthers: return refused("other users may write the folder");
        case Reason::inaccessible:
        case Reason::link:
        case Reason::notAFolder: break;
    }
    return container;
}

Result<void> DefaultFileManager::createDirectory(const std::filesystem::path& path,
                                                 bool withIntermediateDirectories) const {
    if (!withIntermediateDirectories) return makeDirectory(path);
    // A directory that is there already is success at once, in one system call instead of two
    // for every component: the kernel resolved each prefix to reach it.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) return {};
    // Each prefix of the path as written, ".." included, so that the directories are made
    // where the kernel resolves the path when the file is written: "a/../b" makes "a" too, and
    // a ".." after a symbolic link leads where the link leads.
    std::filesystem::path prefix;
    for (const auto& component : path) {
        prefix /= component;
        if (component == prefix.root_path() || component.empty()) continue;
        if (auto made = makeDirectory(prefix); !made) return made;
    }
    return {};
}

Result<std::string> contentsOfRegularFile(const std::filesystem::path& path,
                                          std::size_t maxLength) {
    auto readError = [&](int error) {
        return std::unexpected(posixError(error, "could not read " + quoted(path)));
    };
    auto tooLarge = [&] {
        return std::unexpected(FileError::make(
            FileError::fileReadTooLarge,
            quoted(path) + " holds more than " + std::to_string(maxLength) + " bytes"));
    };

    // Non-blocking, so that a FIFO put in the file's place cannot stall the reader.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.valid()) return readError(errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return readError(errno);
    if (!S_ISREG(status.st_mode)) return readError(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    if (static_cast<std::uintmax_t>(status.st_size) > maxLength) return tooLarge();

    // The size can change while the file is read, so the read itself also stops one byte past
    // the bound.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t length = 0;
    while (true) {
        if (length == bytes.size()) {
            if (length > maxLength) return tooLarge();
            bytes.resize(std::min(maxLength + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        ssize_t got = ::read(file.get(), bytes.data() + length, bytes.size() - length);
        if (got < 0) {
            if (errno == EINTR) continue;
            return readError(errno);
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    if (length > maxLength) return tooLarge();
    bytes.resize(length);
    return bytes;
}

Result<std::string> DefaultFileManager::contentsOfFile(const std::filesystem::path& path,
                                                       std::size_t maxLength) const {
    return contentsOfRegularFile(path, maxLength);
}

Result<void> DefaultFileManager::writeAtomically(std::string_view bytes,
                                                 const std::filesystem::path& path) const {
    return replaceFile(bytes, path, Durability::synced);
}

Result<void> checkReplaceableName(const std::filesystem::path& target) {
    const std::filesystem::path longest =
        target.parent_path() / temporaryName(target.filename().native(), "XXXXXX");
    const bool tooLong = longest.native().size() >= PATH_MAX ||
                         std::ranges::any_of(longest, [](const std::filesystem::path& name) {
                             return name.native().size() > NAME_MAX;
                         });
    if (tooLong) {
        return std::unexpected(posixError(ENAMETOOLONG, "could not write " + quoted(target)));
    }
    return {};
}

Result<void> replaceFile(std::string_view bytes, const std::filesystem::path& target,
                         Durability durability) {
    const bool synced = durability == Durability::synced;
    const std::filesystem::path directory = target.parent_path();
    const std::string targetName = target.filename().native();
    auto writeError = [&](int error) {
        return std::unexpected(posixError(error, "could not write " + quoted(target)));
    };
    if (auto named = checkReplaceableName(target); !named) return named;

    // mkostemps creates the file exclusively and with mode 0600 at most, so no other user can
    // open it at any moment; the random part keeps concurrent writers apart. The file is
    // locked for as long as it has its temporary name, which tells a later writer that it is
    // not abandoned (see removeAbandonedTemporaryFiles).
    std::string temporaryPath;
    FileDescriptor file;
    while (true) {
        temporaryPath = directory / temporaryName(targetName, "XXXXXX");
        file = FileDescriptor(
            ::mkostemps(temporaryPath.data(), static_cast<int>(temporarySuffix.size()), O_CLOEXEC));
        if (!file.valid()) return writeError(errno);
        struct stat status {};
        if (!lockWaiting(file.get()) || ::fstat(file.get(), &status) != 0) {
            int error = errno;
            ::unlink(temporaryPath.c_str());
            return writeError(error);
        }
        // Another writer's cleaning took the name in the moment before the lock: make another.
        if (status.st_nlink > 0) break;
    }
    // The lock stays with this duplicate until the rename is done, while the file itself is
    // closed before it, where closing can still report that the data did not reach the disk.
    FileDescriptor lock(::dup(file.get()));

    // The owner keeps reading and writing it whatever the file-creation mask, so that the lock
    // can be taken by a later writer if this one is killed.
    Result<void> written = lock.valid() && ::fchmod(file.get(), ownerReadWrite) == 0
                               ? writeAll(file.get(), bytes, target)
                               : Result<void>(writeError(errno));
    struct stat writtenStatus {};
    if (written) {
        if ((synced && ::fsync(file.get()) != 0) || ::fstat(file.get(), &writtenStatus) != 0 ||
            !file.close() ||
            // rename() replaces whatever has the target's name, a symbolic link included, in
            // one step.
            ::rename(temporaryPath.c_str(), target.c_str()) != 0) {
            written = writeError(errno);
        }
    }
    if (!written) {
        ::unlink(temporaryPath.c_str());
        return written;
    }
    lock = FileDescriptor();

    // The rename is part of the directory, which reaches the disk only when the directory is
    // synced too: until then a crash of the system can bring back the previous file under the
    // name. A synced write is durable once this returns, so a failure here fails the write,
    // although the new file already has the name.
    FileDescriptor parent(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced && (!parent.valid() || ::fsync(parent.get()) != 0)) {
        return std::unexpected(posixError(
            errno, "replaced " + quoted(target) + " but could not make the change durable"));
    }
    if (parent.valid())
        removeAbandonedTemporaryFiles(parent.get(), targetName, writtenStatus.st_mtim);
    return {};
}

Result<void> DefaultFileManager::setPosixPermissions(mode_t permissions,
                                                     const std::filesystem::path& path) const {
    // Opened without following a symbolic link, so the change reaches only the file itself.
    FileDescriptor file(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid() || ::fchmod(file.get(), permissions) != 0) {
        return std::unexpected(
            posixError(errno, "could not set the permissions of " + quoted(path)));
    }
    return {};
}

}  // namespace oru::platform
