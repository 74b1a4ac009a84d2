// oru-widget-bridge: publishes the snapshot document on standard input to the widget.
// Takes no arguments and prints nothing on success. A failure is reported on one line of
// standard error; the exit status is 65 for a refused input and 74 for one that could not be
// stored (see exitStatus), 71 when memory ran out and 70 for an internal error.

#include "bridge/WidgetBridge.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/widgetkit/WidgetCenter.hpp"

#include <signal.h>
#include <sysexits.h>

#include <cstdio>
#include <exception>
#include <new>

namespace {

int publish() {
    const auto directories =
        platform::UserDirectories::from(platform::EnvironmentValues::current());
    const platform::DefaultFileManager fileManager(directories);
    const platform::SocketWidgetCenter widgetCenter(
        platform::reloadSocketPath(directories, oru::WidgetConfig::appGroup));
    const auto standardInput = platform::FileHandle::standardInput();

    auto outcome = oru::WidgetBridge::main({standardInput, fileManager, widgetCenter});
    if (outcome) return 0;
    std::fprintf(stderr, "oru-widget-bridge: %s\n", oru::describe(outcome.error()).c_str());
    return oru::exitStatus(outcome.error());
}

}  // namespace

int main() {
    // A file-size limit then makes the write fail with EFBIG, reported like any write error and
    // with the temporary file removed, instead of killing the process halfway.
    ::signal(SIGXFSZ, SIG_IGN);

    // Nothing escapes as an abort: running out of memory (an address-space limit, say) is a
    // failure of the system's resources, anything else a fault of this program. The report of
    // the first is a fixed text, so printing it needs no memory.
    try {
        return publish();
    } catch (const std::bad_alloc&) {
        std::fputs("oru-widget-bridge: out of memory\n", stderr);
        return EX_OSERR;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "oru-widget-bridge: internal error: %s\n", error.what());
        return EX_SOFTWARE;
    } catch (...) {
        std::fputs("oru-widget-bridge: internal error\n", stderr);
        return EX_SOFTWARE;
    }
}
