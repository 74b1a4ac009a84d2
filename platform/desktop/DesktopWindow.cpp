#include "platform/desktop/DesktopWindow.hpp"

// The window is a plain GtkWindow holding one GtkDrawingArea. GTK owns the window (its list of
// toplevels holds the reference); the `DesktopWindow` destroys it, which drops that reference
// and with it the drawing area and the click gesture. The signal handlers and the draw
// function get the state as their data, and are disconnected before the state goes, so nothing
// GTK calls later can reach it. A URL launch that is still under way when the window goes
// keeps a copy of the URL of its own.

#include "platform/drawing/Renderer.hpp"
#include "platform/foundation/ReportProblem.hpp"

#include <gtk/gtk.h>

#include <cerrno>  // program_invocation_short_name
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace oru::platform {
namespace {

// The program's name, for the lines written to standard error.
const char* programName() {
    const char* name = g_get_prgname();
    return name != nullptr ? name : "widget";
}

// GTK is initialised once per process; every later window gets the first answer.
bool displayAvailable() {
    static const bool available = [] {
        // The window manager's class of the windows (WM_CLASS on X11, the app id on Wayland)
        // comes from the program's name: the executable's, unless the program set another.
        if (g_get_prgname() == nullptr) g_set_prgname(program_invocation_short_name);
        return gtk_init_check() != FALSE;
    }();
    return available;
}

void launched(GObject*, GAsyncResult* result, gpointer data) {
    char* url = static_cast<char*>(data);
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
        reportProblem(programName(), std::string("cannot open ") + url, error->message);
        g_error_free(error);
    }
    g_free(url);
}

// Asks the desktop's handler for the URL's scheme to open it; failures are reported when known.
void openURL(GtkWidget* widget, const std::string& url) {
    GdkAppLaunchContext* context =
        gdk_display_get_app_launch_context(gtk_widget_get_display(widget));
    g_app_info_launch_default_for_uri_async(url.c_str(), G_APP_LAUNCH_CONTEXT(context), nullptr,
                                            launched, g_strdup(url.c_str()));
    g_object_unref(context);
}

int pixels(double points) {
    return static_cast<int>(std::ceil(points));
}

}  // namespace

struct DesktopWindow::State {
    const views::FontSet& fonts;
    GtkWindow* window = nullptr;
    GtkWidget* area = nullptr;
    GtkGesture* click = nullptr;  // owned by the window
    std::optional<views::LaidOutView> tree;
    std::function<void()> closed;
    bool drawingFailed = false;  // reported once, not at every frame

    explicit State(const views::FontSet& fontSet) : fonts(fontSet) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    ~State() {
        if (window == nullptr) return;
        g_signal_handlers_disconnect_by_data(click, this);
        g_signal_handlers_disconnect_by_data(window, this);
        gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), nullptr, nullptr, nullptr);
        gtk_window_destroy(window);
    }

    static void draw(GtkDrawingArea*, cairo_t* context, int, int, gpointer data) {
        auto* state = static_cast<State*>(data);
        if (!state->tree) return;
        const auto drawn = views::drawInContext(context, *state->tree, state->fonts);
        if (!drawn && !state->drawingFailed) {
            state->drawingFailed = true;
            reportProblem(programName(), "cannot draw the widget", describe(drawn.error()));
        }
    }

    static void released(GtkGestureClick*, int, double, double, gpointer data) {
        auto* state = static_cast<State*>(data);
        if (state->tree && state->tree->url) openURL(state->area, *state->tree->url);
    }

    // The window stays (hidden) until its owner lets it go, so the process goes on; its owner
    // hears of the close once.
    static gboolean closeRequested(GtkWindow* window, gpointer data) {
        auto* state = static_cast<State*>(data);
        gtk_widget_set_visible(GTK_WIDGET(window), FALSE);
        if (auto closed = std::exchange(state->closed, nullptr)) closed();
        return TRUE;
    }
};

Result<std::unique_ptr<DesktopWindow>> DesktopWindow::open(const std::string& title,
                                                           views::Size size,
                                                           const views::FontSet& fonts) {
    if (!displayAvailable()) {
        return std::unexpected(Error{std::string(desktopWindowErrorDomain),
                                     static_cast<long>(DesktopWindowError::noDisplay),
                                     "no display could be opened (DISPLAY or WAYLAND_DISPLAY)"});
    }
    auto state = std::make_unique<State>(fonts);
    state->window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_title(state->window, title.c_str());
    gtk_window_set_decorated(state->window, FALSE);
    gtk_window_set_resizable(state->window, FALSE);
    gtk_window_set_default_size(state->window, pixels(size.width), pixels(size.height));

    state->area = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(state->area), pixels(size.width));
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(state->area), pixels(size.height));
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(state->area), State::draw, state.get(),
                                   nullptr);
    gtk_window_set_child(state->window, state->area);

    state->click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(state->click), GDK_BUTTON_PRIMARY);
    g_signal_connect(state->click, "released", G_CALLBACK(State::released), state.get());
    gtk_widget_add_controller(GTK_WIDGET(state->window), GTK_EVENT_CONTROLLER(state->click));

    g_signal_connect(state->window, "close-request", G_CALLBACK(State::closeRequested),
                     state.get());
    gtk_window_present(state->window);
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(state)));
}

DesktopWindow::DesktopWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
DesktopWindow::~DesktopWindow() = default;

void DesktopWindow::show(views::LaidOutView tree) {
    state_->tree = std::move(tree);
    gtk_widget_queue_draw(state_->area);
}

void DesktopWindow::observeClose(std::function<void()> closed) {
    state_->closed = std::move(closed);
}

}  // namespace oru::platform
