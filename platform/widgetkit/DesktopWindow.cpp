/*
 * Opening a window yields a noDisplay error inside the result instead of a window, so callers must
 * check the result before they use it.
 */
#include "platform/widgetkit/DesktopWindow.hpp"

// Until windows are drawn, no display is ever available.
namespace platform {

// Stays above the constructor and destructor, whose unique_ptr cleanup needs the complete type.
struct DesktopWindow::State {};

Result<std::unique_ptr<DesktopWindow>> DesktopWindow::open(const std::string&, views::Size,
                                                          const views::FontSet&) {
    return std::unexpected(Error{std::string(desktopWindowErrorDomain),
                                 static_cast<long>(DesktopWindowError::noDisplay),
                                 "windows are not available yet"});
}
DesktopWindow::DesktopWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
DesktopWindow::~DesktopWindow() = default;
void DesktopWindow::show(views::LaidOutView) {}
void DesktopWindow::observeClose(std::function<void()>) {}

}  // namespace platform
