// oru-widget-bridge: publishes the snapshot document on standard input to the widget.
// Prints nothing on success. A failure is reported on one line of standard error; the exit
// status is 65 for a refused input and 74 for one that could not be stored (see exitStatus), 71
// when memory ran out and 70 for an internal error. `--help` and `--version` print what the
// program does or its version instead, without reading standard input; any other argument is
// ignored.

#include "bridge/BridgeCommandLine.hpp"
#include "bridge/WidgetBridge.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/reload/WidgetCenter.hpp"

#include <signal.h>
#include <sysexits.h>

#include <cstdio>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view program = oru::bridgeProgram;

int publish() {
    const auto directories =
        oru::platform::UserDirectories::from(oru::platform::EnvironmentValues::current());
    const oru::platform::DefaultFileManager fileManager(directories);
    const oru::platform::SocketWidgetCenter widgetCenter(
        oru::platform::reloadSocketFolder(directories, oru::WidgetConfig::appGroup));
    const auto standardInput = oru::platform::FileHandle::standardInput();

    auto outcome = oru::WidgetBridge::main({standardInput, fileManager, widgetCenter});
    if (outcome) return 0;
    oru::platform::reportProblem(program, oru::describe(outcome.error()));
    return oru::exitStatus(outcome.error());
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    switch (oru::bridgeRequest(arguments.subspan(arguments.empty() ? 0 : 1))) {
        case oru::BridgeRequest::help: {
            const std::string usage = oru::platform::usageText(oru::bridgeCommandLine());
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            return 0;
        }
        case oru::BridgeRequest::version:
            std::printf("%.*s %s\n", static_cast<int>(program.size()), program.data(), ORU_VERSION);
            return 0;
        case oru::BridgeRequest::publish: break;
    }

    // A file-size limit then makes the write fail with EFBIG, reported like any write error and
    // with the temporary file removed, instead of killing the process halfway.
    ::signal(SIGXFSZ, SIG_IGN);

    // Nothing escapes as an abort: running out of memory (an address-space limit, say) is a
    // failure of the system's resources, anything else a fault of this program. The report of
    // the first is a fixed text, so printing it needs no memory.
    try {
        return publish();
    } catch (const std::bad_alloc&) {
        oru::platform::reportProblem(program, "out of memory");
        return EX_OSERR;
    } catch (const std::exception& error) {
        oru::platform::reportProblem(program, "internal error", error.what());
        return EX_SOFTWARE;
    } catch (...) {
        oru::platform::reportProblem(program, "internal error");
        return EX_SOFTWARE;
    }
}
