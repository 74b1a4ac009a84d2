// What one reload request costs the bridge, and how that follows what the reload folder holds.
//
// - BM_ReloadNobody: a request with no folder at all (no service has run).
// - BM_ReloadBusyListeners: 1 to 64 services listening that read nothing, so their queues are
//   full after the first few requests: every send is refused at once (the bridge never waits).
// - BM_ReloadDeadSockets: 1 to 256 sockets of killed services, each found refused and removed
//   (they are made again outside the timing).
// - BM_ReloadCrowdedFolder: 10,000 files that are not sockets: only a bounded number of them
//   is looked at.

#include "platform/reload/WidgetCenter.hpp"

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using oru::platform::ReloadRequestListener;
using oru::platform::SocketWidgetCenter;

// A fresh private folder for the sockets, removed when the benchmark ends.
class Folder {
public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "oru-reload-bench.XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        path_ = root_ / "group" / "reload";
        std::filesystem::create_directories(path_);
        std::filesystem::permissions(root_ / "group", std::filesystem::perms::owner_all);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { std::filesystem::remove_all(root_); }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};

void leaveDeadSocket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.native().copy(address.sun_path, sizeof(address.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));  // NOLINT
    ::close(fd);
}

void BM_ReloadNobody(benchmark::State& state) {
    const Folder folder;
    const SocketWidgetCenter center(folder.path() / "missing");
    for (auto _ : state) center.reloadTimelines("OruQuota");
}
BENCHMARK(BM_ReloadNobody);

void BM_ReloadBusyListeners(benchmark::State& state) {
    const Folder folder;
    std::vector<ReloadRequestListener> listeners;
    for (std::int64_t index = 0; index < state.range(0); ++index) {
        auto listener = ReloadRequestListener::bind(folder.path());
        if (!listener) {
            state.SkipWithError(listener.error().description.c_str());
            return;
        }
        listeners.push_back(std::move(*listener));
    }
    const SocketWidgetCenter center(folder.path());
    for (auto _ : state) center.reloadTimelines("OruQuota");
    state.counters["listeners"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReloadBusyListeners)->RangeMultiplier(4)->Range(1, 64);

void BM_ReloadDeadSockets(benchmark::State& state) {
    const Folder folder;
    const SocketWidgetCenter center(folder.path());
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int64_t index = 0; index < state.range(0); ++index) {
            leaveDeadSocket(folder.path() / (std::to_string(index) + "-dead.socket"));
        }
        state.ResumeTiming();
        center.reloadTimelines("OruQuota");
    }
    state.counters["dead"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReloadDeadSockets)->RangeMultiplier(4)->Range(1, 256);

void BM_ReloadCrowdedFolder(benchmark::State& state) {
    const Folder folder;
    for (int index = 0; index < 10'000; ++index) {
        std::ofstream(folder.path() / (std::to_string(index) + ".socket")) << "not a socket";
    }
    const SocketWidgetCenter center(folder.path());
    for (auto _ : state) center.reloadTimelines("OruQuota");
}
BENCHMARK(BM_ReloadCrowdedFolder);

}  // namespace

BENCHMARK_MAIN();
