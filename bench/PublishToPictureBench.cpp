// How long a published snapshot takes to reach the pictures on disk: from the moment the bridge
// has exited to the moment the widget service has replaced the last of its pictures (both sizes,
// one appearance), with the real executables. The service runs beside the benchmark for its whole
// length; each iteration publishes a snapshot that changes what the widget shows.

#include "support/Documents.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until every named file has been moved into the watched directory (the last step of an
// atomic replacement); false after ten seconds without them.
bool awaitReplaced(int watch, std::set<std::string> names) {
    alignas(inotify_event) char buffer[4096];
    while (!names.empty()) {
        pollfd ready{.fd = watch, .events = POLLIN, .revents = 0};
        if (::poll(&ready, 1, 10'000) <= 0) return false;
        const ssize_t length = ::read(watch, buffer, sizeof buffer);
        if (length <= 0) return false;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) names.erase(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return true;
}

void BM_PublishToPicture(benchmark::State& state) {
    oru::testing::TemporaryDirectory directory;
    std::filesystem::create_directories(directory / "runtime");
    std::filesystem::permissions(directory / "runtime", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(directory / "pictures");
    const std::map<std::string, std::string> environment{
        {"XDG_DATA_HOME", (directory / "data").string()},
        {"XDG_RUNTIME_DIR", (directory / "runtime").string()},
        {"HOME", (directory / "home").string()},
        {"LANG", "C.UTF-8"},
        {"TZ", "UTC"}};
    const std::set<std::string> pictures{"small-light.png", "medium-light.png"};

    const int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, (directory / "pictures").c_str(), IN_MOVED_TO);
    oru::testing::BackgroundProcess service(
        ORU_WIDGET_EXECUTABLE,
        {"--family", "all", "--scheme", "light", "--output", (directory / "pictures").string()},
        environment);
    if (!awaitReplaced(watch, pictures)) {
        state.SkipWithError("the service drew nothing");
        ::close(watch);
        return;
    }

    int usedPct = 0;
    for (auto _ : state) {
        usedPct = (usedPct + 7) % 100;
        oru::testing::writeFile(
            directory / "document",
            oru::testing::oneReportDocument(oru::testing::millisecondsNow(), usedPct));
        const pid_t bridge = oru::testing::spawnProgram(ORU_BRIDGE_EXECUTABLE, {}, environment,
                                                        directory / "document", directory / "out",
                                                        directory / "err");
        int status = 0;
        ::waitpid(bridge, &status, 0);
        const auto exited = Clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !awaitReplaced(watch, pictures)) {
            state.SkipWithError("a publish did not reach the pictures");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - exited).count());
    }
    ::close(watch);
    service.signal(SIGTERM);
    service.waitForExit(std::chrono::seconds(10));
}
BENCHMARK(BM_PublishToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
