// oru-widget-bridge: publishes the snapshot document on standard input to the widget.
// Takes no arguments and prints nothing on success.

#include "bridge/WidgetBridge.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/widgetkit/WidgetCenter.hpp"

#include <cstdio>

int main() {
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
