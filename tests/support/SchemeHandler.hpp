#pragma once

// A handler for "oru:" URLs that tests install in a home of their own, so that a click's URL
// can be read back.

#include "support/TemporaryDirectory.hpp"

#include <filesystem>
#include <string>

namespace oru::testing {

// The scheme handler the test installs for "oru:" URLs: a script that writes the URL it is
// given to a file. The desktop's own handlers are out of sight: the system data and
// configuration directories are empty ones.
inline void installSchemeHandler(const TemporaryDirectory& home,
                                 const std::filesystem::path& opened) {
    const auto script = home / "oru-test-handler.sh";
    writeFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.string() + ".partial' && mv '" +
                          opened.string() + ".partial' '" + opened.string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    writeFile(home / "data/applications/oru-test-handler.desktop",
              "[Desktop Entry]\nType=Application\nName=Oru test handler\nExec=" + script.string() +
                  " %u\nMimeType=x-scheme-handler/oru;\nNoDisplay=true\n");
    writeFile(home / "config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/oru=oru-test-handler.desktop\n");
    std::filesystem::create_directories(home / "system-data");
    std::filesystem::create_directories(home / "system-config");
}

}  // namespace oru::testing
