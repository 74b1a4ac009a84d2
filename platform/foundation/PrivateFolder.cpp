#include "platform/foundation/PrivateFolder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace oru::platform {
namespace {

std::filesystem::file_type fileType(mode_t mode) {
    using std::filesystem::file_type;
    switch (mode & S_IFMT) {
        case S_IFREG: return file_type::regular;
        case S_IFDIR: return file_type::directory;
        case S_IFLNK: return file_type::symlink;
        case S_IFBLK: return file_type::block;
        case S_IFCHR: return file_type::character;
        case S_IFIFO: return file_type::fifo;
        case S_IFSOCK: return file_type::socket;
        default: return file_type::unknown;
    }
}

}  // namespace

std::expected<void, FolderRefusal> checkPrivateFolder(const std::filesystem::path& path) {
    using Reason = FolderRefusal::Reason;
    // By path, not through a descriptor opened with O_NOFOLLOW: the folder's users (bind(),
    // rename()) reach it by path as well, so a descriptor would make the check no safer, and
    // opening needs a permission (reading) that using the folder does not.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return std::unexpected(FolderRefusal{.reason = Reason::inaccessible, .error = errno});
    }
    auto refused = [&](Reason reason) {
        return std::unexpected(FolderRefusal{
            .reason = reason, .found = fileType(status.st_mode), .owner = status.st_uid});
    };
    if (status.st_uid != ::geteuid()) return refused(Reason::anotherUsers);
    if (S_ISLNK(status.st_mode)) return refused(Reason::link);
    if (!S_ISDIR(status.st_mode)) return refused(Reason::notAFolder);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return refused(Reason::writableByOthers);
    return {};
}

}  // namespace oru::platform
