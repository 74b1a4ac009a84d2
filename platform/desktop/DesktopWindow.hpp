#pragma once

// A widget on the desktop: a small undecorated window that shows a laid-out view tree, drawn
// with the same renderer as the picture files, and that opens the tree's URL with the
// desktop's URL handler when it is clicked.
//
// Windows live in GLib's default main context: whoever opens one runs that context's main
// loop on the same thread.

#include "platform/drawing/FontSet.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"

#include <functional>
#include <memory>
#include <string>

namespace oru::platform {

inline constexpr std::string_view desktopWindowErrorDomain = "OruDesktopWindowErrorDomain";
enum class DesktopWindowError : long {
    noDisplay = 1,  // the windowing system could not be reached
};

class DesktopWindow {
public:
    // Opens a window of `size` points titled `title`, empty until the first `show`. The font
    // set must outlive the window. Fails when no display can be opened.
    static Result<std::unique_ptr<DesktopWindow>> open(const std::string& title, views::Size size,
                                                       const views::FontSet& fonts);

    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    ~DesktopWindow();

    // Shows `tree` from now on; the window redraws. A click anywhere on the window opens the
    // tree's root URL, when it has one.
    void show(views::LaidOutView tree);

    // Calls `closed` once the user has closed the window.
    void observeClose(std::function<void()> closed);

private:
    struct State;
    explicit DesktopWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace oru::platform
