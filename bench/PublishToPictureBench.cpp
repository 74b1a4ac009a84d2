// How long a published snapshot takes to reach the pictures on disk: from the moment the bridge
// has exited to the moment the widget service has replaced the last of its pictures (both sizes,
// one appearance), with the real executables. The service runs beside the benchmark for its whole
// length; each iteration publishes a snapshot that changes what the widget shows. The same for a
// bar's line: from the bridge's exit to the new line read from the service's standard output;
// and how long a bar waits for the first line of a service it starts (`--text plain --once`,
// from the start of a fresh process to its end).

#include "support/Documents.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The services' environment in `directory`: their data, runtime and home folders.
std::map<std::string, std::string> environmentIn(const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory / "runtime");
    std::filesystem::permissions(directory / "runtime", std::filesystem::perms::owner_all);
    return {{"XDG_DATA_HOME", (directory / "data").string()},
            {"XDG_RUNTIME_DIR", (directory / "runtime").string()},
            {"HOME", (directory / "home").string()},
            {"LANG", "C.UTF-8"},
            {"TZ", "UTC"}};
}

// Publishes a snapshot that shows `usedPct` used; whether the bridge succeeded.
bool publish(const std::filesystem::path& directory,
             const std::map<std::string, std::string>& environment, int usedPct) {
    oru::testing::writeFile(directory / "document", oru::testing::oneReportDocument(
                                                        oru::testing::millisecondsNow(), usedPct));
    const pid_t bridge =
        oru::testing::spawnProgram(ORU_BRIDGE_EXECUTABLE, {}, environment, directory / "document",
                                   directory / "out", directory / "err");
    int status = 0;
    ::waitpid(bridge, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_PublishToPicture(benchmark::State& state) {
    oru::testing::TemporaryDirectory directory;
    const auto environment = environmentIn(directory.path());
    std::filesystem::create_directories(directory / "pictures");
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
        const bool published = publish(directory.path(), environment, usedPct);
        const auto exited = Clock::now();
        if (!published || !awaitReplaced(watch, pictures)) {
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

// Reads from `reader` until a whole line has come; false after ten seconds without one.
bool awaitLine(int reader, std::string& pending) {
    while (pending.find('\n') == std::string::npos) {
        pollfd ready{.fd = reader, .events = POLLIN, .revents = 0};
        if (::poll(&ready, 1, 10'000) <= 0) return false;
        char buffer[4096];
        const ssize_t length = ::read(reader, buffer, sizeof buffer);
        if (length <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(length));
    }
    pending.erase(0, pending.find('\n') + 1);
    return true;
}

void BM_PublishToLine(benchmark::State& state) {
    oru::testing::TemporaryDirectory directory;
    const auto environment = environmentIn(directory.path());
    // The service writes into a FIFO, as into a bar's pipe.
    const auto fifo = directory / "lines";
    ::mkfifo(fifo.c_str(), 0600);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const pid_t service = oru::testing::spawnProgram(
        ORU_WIDGET_EXECUTABLE, {"--text", "plain"}, environment, std::filesystem::path("/dev/null"),
        fifo, directory / "service-errors");
    std::string pending;
    if (!awaitLine(reader, pending)) state.SkipWithError("the service wrote no line");

    int usedPct = 0;
    for (auto _ : state) {
        if (state.error_occurred()) break;
        usedPct = (usedPct + 7) % 100;
        const bool published = publish(directory.path(), environment, usedPct);
        const auto exited = Clock::now();
        if (!published || !awaitLine(reader, pending)) {
            state.SkipWithError("a publish did not reach the line");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - exited).count());
    }
    ::kill(service, SIGTERM);
    ::waitpid(service, nullptr, 0);
    ::close(reader);
}
BENCHMARK(BM_PublishToLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_TextFirstLine(benchmark::State& state) {
    oru::testing::TemporaryDirectory directory;
    const auto environment = environmentIn(directory.path());
    if (!publish(directory.path(), environment, 40)) state.SkipWithError("the bridge failed");
    for (auto _ : state) {
        if (state.error_occurred()) break;
        const pid_t once = oru::testing::spawnProgram(
            ORU_WIDGET_EXECUTABLE, {"--text", "plain", "--once"}, environment,
            std::filesystem::path("/dev/null"), directory / "line", directory / "errors");
        int status = 0;
        ::waitpid(once, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the service failed");
            break;
        }
    }
}
BENCHMARK(BM_TextFirstLine)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
