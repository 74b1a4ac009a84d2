// The floor under the widget service's delay from a publish to its pictures: a listener that does
// only what any service has to between a reload request and its pictures on disk, and nothing
// of the drawing. It listens where the widget services listen; at its start and on each request
// for the widget's kind it reads the stored snapshot whole and replaces each named picture in
// the output directory by renaming a freshly written temporary file over it (bytes made at the
// start, the size of a picture; no sync, as the service's own pictures have none).
//
// Usage: oru_picture_floor OUTPUT_DIRECTORY PICTURE_NAME...   (ends on SIGTERM or SIGINT)

#include "model/WidgetConfig.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/reload/WidgetCenter.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t ending = 0;

void end(int) {
    ending = 1;
}

// The whole file, or an empty text when it cannot be read.
std::string contents(const std::filesystem::path& path) {
    std::string bytes;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return bytes;
    char buffer[65536];
    for (ssize_t got = 0; (got = ::read(file, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(file);
    return bytes;
}

bool replace(const std::filesystem::path& target, const std::string& bytes) {
    const std::string temporary = target.string() + ".new";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return false;
    const bool written =
        ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(file) == 0 && written && ::rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: oru_picture_floor OUTPUT_DIRECTORY PICTURE_NAME...\n", stderr);
        return 64;
    }
    const std::filesystem::path output = argv[1];
    const std::vector<std::string> names(argv + 2, argv + argc);
    const auto directories =
        oru::platform::UserDirectories::from(oru::platform::EnvironmentValues::current());
    if (!directories.dataHome) return 69;
    const auto snapshot = *directories.dataHome / oru::WidgetConfig::appGroup / "quota.json";
    const auto folder = oru::platform::reloadSocketFolder(directories, oru::WidgetConfig::appGroup);
    if (!folder) return 69;
    auto listener = oru::platform::ReloadRequestListener::bind(*folder);
    if (!listener) return 69;

    struct sigaction action {};
    action.sa_handler = end;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    // About the size of a medium picture at twice the scale.
    const std::string picture(24'000, 'p');
    auto answer = [&] {
        if (contents(snapshot).empty()) std::fputs("no snapshot\n", stderr);
        for (const std::string& name : names) {
            if (!replace(output / name, picture)) std::perror(name.c_str());
        }
    };
    answer();
    while (ending == 0) {
        pollfd ready{.fd = listener->fileDescriptor(), .events = POLLIN, .revents = 0};
        if (::poll(&ready, 1, -1) <= 0) continue;
        bool requested = false;
        while (auto kind = listener->receive(std::chrono::milliseconds(0))) {
            requested = requested || *kind == oru::WidgetConfig::widgetKind;
        }
        if (requested) answer();
    }
    return 0;
}
