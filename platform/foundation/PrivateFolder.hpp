#pragma once

// Whether a folder is this user's alone: one that the program keeps files in that nobody else
// may put there, replace or remove, such as the app group's container and the folder of the
// reload sockets.
//
// Whoever can write to a folder can make any name in it that is free, and remove or replace
// any other name that is not protected by the sticky bit; the sticky bit does not help here,
// since a name is free whenever the program is not using it. So a private folder is one of
// this user's that neither its group nor other users may write to. Reading it is no concern:
// a folder of mode 0755 is private, one of 0770 or 0707 is not. A folder whose access control
// list lets another user or group write to it has the group's write bit set (the list's mask),
// so it is refused too.

#include <sys/types.h>

#include <expected>
#include <filesystem>

namespace oru::platform {

// Why the folder at a path is not private to this user.
struct FolderRefusal {
    enum class Reason {
        inaccessible,      // nothing is there, or it cannot be looked at: see `error`
        anotherUsers,      // it belongs to another user (whatever it is): see `owner`
        link,              // a symbolic link of this user's, which is not followed
        notAFolder,        // a file, a socket... of this user's, anything but a directory
        writableByOthers,  // a directory of this user's that its group or others may write to
    };
    Reason reason = Reason::inaccessible;
    // What is at the path; `not_found` when it is inaccessible.
    std::filesystem::file_type found = std::filesystem::file_type::not_found;
    uid_t owner = 0;  // who owns what is at the path, when it is not inaccessible
    int error = 0;    // the errno of looking at it, when it is inaccessible

    friend bool operator==(const FolderRefusal&, const FolderRefusal&) = default;
};

// Succeeds when the folder at `path` is private to the effective user: a directory that the
// user owns and that neither its group nor others may write to. The folder itself is judged: a
// symbolic link at the path is not followed, and the folders on the way to it are not looked
// at (the caller checks those it relies on). The reasons are checked in the order of
// `FolderRefusal::Reason`: anything of another user's at the path is `anotherUsers`.
std::expected<void, FolderRefusal> checkPrivateFolder(const std::filesystem::path& path);

}  // namespace oru::platform
