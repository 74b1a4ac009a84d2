// The window module: desktop windows made with GTK 3, and on Wayland compositors that offer it,
// with the layer-shell protocol (gtk-layer-shell).
//
// Why GTK 3: it still offers what a widget on an X11 desktop needs (keep-below, stick,
// skip-taskbar and skip-pager hints, moving a window), it has a layer-shell library for Wayland,
// and it draws with Cairo in software, which costs far less memory than a GL renderer. The
// service draws the picture; this module only puts it on the screen.
//
// Each window is a GtkWindow holding one GtkDrawingArea that paints the picture. GTK owns the
// window (its list of toplevels holds the reference); the `GtkDesktopWindow` destroys it, and
// disconnects its handlers first, so nothing GTK calls later can reach a window that went. A
// URL launch still under way when its window goes keeps what it needs of its own.

#include "service/outputs/DesktopWindow.hpp"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <gtk-layer-shell/gtk-layer-shell.h>

#include <cerrno>  // program_invocation_short_name
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace oru::service {
namespace {

// GTK is initialised once per process; every later window gets the first answer.
bool displayAvailable() {
    static const bool available = [] {
        // The window manager's class of the windows (WM_CLASS on X11, the app id on Wayland)
        // comes from the program's name: the executable's, unless the program set another.
        if (g_get_prgname() == nullptr) g_set_prgname(program_invocation_short_name);
        // The service chose its locale already; GTK must not change it under it.
        gtk_disable_setlocale();
        // The windows are drawn with Cairo in software. On X11, GDK would otherwise load the
        // system's OpenGL driver at start only to choose visuals for GL contexts that are never
        // made: with a software driver that is some 50 MB. Whoever sets GDK_GL keeps their
        // choice.
        g_setenv("GDK_GL", "disable", FALSE);
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return available;
}

// How a window is put on the desktop.
enum class Kind {
    // X11: placed and moved by the window itself, below other windows.
    x11,
    // Wayland with layer shell: a surface on the bottom layer, anchored to a corner.
    layerSurface,
    // Anywhere else (a Wayland compositor without layer shell): an ordinary window, which the
    // compositor places and which the user moves through it.
    plain,
};

Kind kindOfDisplay() {
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) return Kind::x11;
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()) && gtk_layer_is_supported()) {
        return Kind::layerSurface;
    }
#endif
    return Kind::plain;
}

bool anchoredLeft(WindowAnchor anchor) {
    return anchor == WindowAnchor::topLeft || anchor == WindowAnchor::bottomLeft;
}
bool anchoredTop(WindowAnchor anchor) {
    return anchor == WindowAnchor::topLeft || anchor == WindowAnchor::topRight;
}

// What an asynchronous launch needs once its window may be gone.
struct Launch {
    std::string url;
    std::function<void(const std::string&)> report;
};

void launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
        if (launch->report) launch->report("cannot open " + launch->url + ": " + error->message);
        g_error_free(error);
    }
}

class GtkDesktopWindow final : public DesktopWindow {
public:
    explicit GtkDesktopWindow(WindowRequest request)
        : request_(std::move(request)), kind_(kindOfDisplay()) {
        window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_title(window_, request_.title.c_str());
        gtk_window_set_decorated(window_, FALSE);
        gtk_window_set_resizable(window_, FALSE);
        // A widget is looked at, not typed into: it never takes the focus.
        gtk_window_set_accept_focus(window_, FALSE);
        gtk_window_set_focus_on_map(window_, FALSE);

        area_ = gtk_drawing_area_new();
        gtk_widget_set_size_request(area_, request_.width, request_.height);
        gtk_widget_add_events(
            area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK);
        gtk_container_add(GTK_CONTAINER(window_), area_);

        g_signal_connect(area_, "draw", G_CALLBACK(&GtkDesktopWindow::draw), this);
        g_signal_connect(area_, "button-press-event", G_CALLBACK(&GtkDesktopWindow::pressed), this);
        g_signal_connect(area_, "motion-notify-event", G_CALLBACK(&GtkDesktopWindow::dragged),
                         this);
        g_signal_connect(area_, "button-release-event", G_CALLBACK(&GtkDesktopWindow::released),
                         this);
        g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkDesktopWindow::deleted), this);
        g_signal_connect(window_, "notify::scale-factor",
                         G_CALLBACK(&GtkDesktopWindow::scaleChanged), this);

        switch (kind_) {
            case Kind::x11: placeOnX11(); break;
            case Kind::layerSurface: placeOnLayer(); break;
            case Kind::plain: break;
        }
        gtk_widget_show_all(GTK_WIDGET(window_));
    }

    ~GtkDesktopWindow() override {
        g_signal_handlers_disconnect_by_data(area_, this);
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
    }

    int scale() const override { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }

    void show(WindowContent content) override {
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        surface_ = nullptr;
        content_ = std::move(content);
        WindowPicture& picture = content_.picture;
        if (picture.width > 0 && picture.height > 0 &&
            picture.bytes.size() >= static_cast<std::size_t>(picture.stride) *
                                        static_cast<std::size_t>(picture.height)) {
            surface_ =
                cairo_image_surface_create_for_data(picture.bytes.data(), CAIRO_FORMAT_ARGB32,
                                                    picture.width, picture.height, picture.stride);
            cairo_surface_set_device_scale(surface_, picture.scale, picture.scale);
        }
        gtk_widget_set_tooltip_text(area_, content_.description.c_str());
        AtkObject* accessible = gtk_widget_get_accessible(area_);
        atk_object_set_name(accessible, content_.accessibleName.c_str());
        atk_object_set_description(accessible, content_.description.c_str());
        atk_object_set_role(accessible, content_.url ? ATK_ROLE_LINK : ATK_ROLE_IMAGE);
        gtk_widget_queue_draw(area_);
    }

    void present() override {
        if (gtk_widget_get_visible(GTK_WIDGET(window_))) return;
        if (kind_ == Kind::x11) askForStates();
        if (hiddenAt_) gtk_window_move(window_, hiddenAt_->x, hiddenAt_->y);
        gtk_widget_show_all(GTK_WIDGET(window_));
    }

    void observeClose(std::function<void()> closed) override { closed_ = std::move(closed); }
    void observeScale(std::function<void(int)> changed) override {
        scaleChanged_ = std::move(changed);
    }
    void observeMove(std::function<void(WindowPosition)> moved) override {
        moved_ = std::move(moved);
    }

private:
    // The window type is chosen with care. A desktop-type window is what file managers draw
    // the desktop's icons in: window managers usually let nobody move it, and may stack it
    // under the icon window, where it cannot be seen. A utility window with the states below,
    // sticky and skip-taskbar/pager stays under other windows, shows on every workspace, is
    // left out of task lists, and can be moved; tiling window managers float utility windows
    // rather than tiling them, as a widget wants.
    void placeOnX11() {
        gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_skip_taskbar_hint(window_, TRUE);
        gtk_window_set_skip_pager_hint(window_, TRUE);
        askForStates();

        WindowPosition position{};
        if (request_.position && onSomeMonitor(*request_.position)) {
            position = *request_.position;
        } else {
            GdkDisplay* display = gdk_display_get_default();
            GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
            if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
            GdkRectangle area{0, 0, 0, 0};
            if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
            const int along = request_.margin + request_.offset;
            position.x = anchoredLeft(request_.anchor)
                             ? area.x + along
                             : area.x + area.width - along - request_.width;
            position.y = anchoredTop(request_.anchor)
                             ? area.y + request_.margin
                             : area.y + area.height - request_.margin - request_.height;
        }
        gtk_window_move(window_, position.x, position.y);
    }

    // Below other windows, on every workspace: states a window manager forgets once the window
    // is hidden, so they are asked for again at each showing.
    void askForStates() {
        gtk_window_set_keep_below(window_, TRUE);
        gtk_window_stick(window_);
    }

    // Whether the middle of the window at `position` is on a monitor: a place kept from a
    // larger screen, or from a monitor since unplugged, is given up for the anchored one.
    bool onSomeMonitor(WindowPosition position) const {
        GdkDisplay* display = gdk_display_get_default();
        const int middleX = position.x + request_.width / 2;
        const int middleY = position.y + request_.height / 2;
        for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
            GdkRectangle area{0, 0, 0, 0};
            gdk_monitor_get_geometry(gdk_display_get_monitor(display, index), &area);
            if (middleX >= area.x && middleX < area.x + area.width && middleY >= area.y &&
                middleY < area.y + area.height) {
                return true;
            }
        }
        return false;
    }

    // Bottom layer: above the wallpaper, below every window. The surface takes no keyboard
    // focus and reserves no room; the compositor places it from the anchored corner.
    void placeOnLayer() {
        gtk_layer_init_for_window(window_);
        gtk_layer_set_layer(window_, GTK_LAYER_SHELL_LAYER_BOTTOM);
        gtk_layer_set_namespace(window_, g_get_prgname());
        gtk_layer_set_keyboard_mode(window_, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
        gtk_layer_set_exclusive_zone(window_, 0);
        const GtkLayerShellEdge horizontal =
            anchoredLeft(request_.anchor) ? GTK_LAYER_SHELL_EDGE_LEFT : GTK_LAYER_SHELL_EDGE_RIGHT;
        const GtkLayerShellEdge vertical =
            anchoredTop(request_.anchor) ? GTK_LAYER_SHELL_EDGE_TOP : GTK_LAYER_SHELL_EDGE_BOTTOM;
        gtk_layer_set_anchor(window_, horizontal, TRUE);
        gtk_layer_set_anchor(window_, vertical, TRUE);
        gtk_layer_set_margin(window_, horizontal, request_.margin + request_.offset);
        gtk_layer_set_margin(window_, vertical, request_.margin);
    }

    void openURL() const {
        if (!content_.url) return;
        GdkAppLaunchContext* context =
            gdk_display_get_app_launch_context(gtk_widget_get_display(area_));
        g_app_info_launch_default_for_uri_async(content_.url->c_str(),
                                                G_APP_LAUNCH_CONTEXT(context), nullptr, launched,
                                                new Launch{*content_.url, request_.report});
        g_object_unref(context);
    }

    int dragThreshold() const {
        int threshold = 8;
        g_object_get(gtk_widget_get_settings(area_), "gtk-dnd-drag-threshold", &threshold, nullptr);
        return threshold;
    }

    static gboolean draw(GtkWidget*, cairo_t* context, gpointer data) {
        auto* self = static_cast<GtkDesktopWindow*>(data);
        if (self->surface_ == nullptr) return FALSE;
        cairo_save(context);
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(context, self->surface_, 0, 0);
        cairo_paint(context);
        cairo_restore(context);
        return TRUE;
    }

    // A press starts what becomes a click, or a drag once the pointer has gone further than
    // the desktop's drag threshold.
    static gboolean pressed(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<GtkDesktopWindow*>(data);
        if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
        self->press_ = Press{.rootX = event->x_root, .rootY = event->y_root};
        gtk_window_get_position(self->window_, &self->press_->start.x, &self->press_->start.y);
        return TRUE;
    }

    static gboolean dragged(GtkWidget*, GdkEventMotion* event, gpointer data) {
        auto* self = static_cast<GtkDesktopWindow*>(data);
        if (!self->press_) return FALSE;
        Press& press = *self->press_;
        const double dx = event->x_root - press.rootX;
        const double dy = event->y_root - press.rootY;
        if (!press.dragging) {
            const double threshold = self->dragThreshold();
            if (std::abs(dx) <= threshold && std::abs(dy) <= threshold) return TRUE;
            press.dragging = true;
            if (self->kind_ == Kind::plain) {
                // The compositor moves the window from here on, and takes the release.
                gtk_window_begin_move_drag(self->window_, GDK_BUTTON_PRIMARY,
                                           static_cast<int>(event->x_root),
                                           static_cast<int>(event->y_root), event->time);
                self->press_.reset();
                return TRUE;
            }
        }
        if (self->kind_ == Kind::x11) {
            gtk_window_move(self->window_, press.start.x + static_cast<int>(std::lround(dx)),
                            press.start.y + static_cast<int>(std::lround(dy)));
        }
        return TRUE;
    }

    static gboolean released(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<GtkDesktopWindow*>(data);
        if (event->button != GDK_BUTTON_PRIMARY || !self->press_) return FALSE;
        const Press press = *std::exchange(self->press_, std::nullopt);
        if (!press.dragging) {
            self->openURL();
        } else if (self->kind_ == Kind::x11 && self->moved_) {
            self->moved_(WindowPosition{
                press.start.x + static_cast<int>(std::lround(event->x_root - press.rootX)),
                press.start.y + static_cast<int>(std::lround(event->y_root - press.rootY))});
        }
        return TRUE;
    }

    // The window stays (hidden) until it is presented again or its owner lets it go.
    static gboolean deleted(GtkWidget* window, GdkEvent*, gpointer data) {
        auto* self = static_cast<GtkDesktopWindow*>(data);
        if (!gtk_widget_get_visible(window)) return TRUE;
        if (self->kind_ == Kind::x11) {
            WindowPosition position{};
            gtk_window_get_position(self->window_, &position.x, &position.y);
            self->hiddenAt_ = position;
        }
        gtk_widget_hide(window);
        if (self->closed_) self->closed_();
        return TRUE;
    }

    static void scaleChanged(GObject*, GParamSpec*, gpointer data) {
        auto* self = static_cast<GtkDesktopWindow*>(data);
        if (self->scaleChanged_) self->scaleChanged_(self->scale());
    }

    struct Press {
        double rootX = 0;
        double rootY = 0;
        WindowPosition start;
        bool dragging = false;
    };

    const WindowRequest request_;
    const Kind kind_;
    GtkWindow* window_ = nullptr;
    GtkWidget* area_ = nullptr;  // owned by the window
    WindowContent content_;
    cairo_surface_t* surface_ = nullptr;  // over content_'s pixels
    std::optional<Press> press_;
    // Where the window was when it was closed, on X11, to show it there again.
    std::optional<WindowPosition> hiddenAt_;
    std::function<void()> closed_;
    std::function<void(int)> scaleChanged_;
    std::function<void(WindowPosition)> moved_;
};

Result<std::unique_ptr<DesktopWindow>> openWindow(const WindowRequest& request) {
    if (!displayAvailable()) {
        return std::unexpected(platform::Error{
            std::string(desktopWindowErrorDomain), static_cast<long>(DesktopWindowError::noDisplay),
            "no display could be opened (DISPLAY or WAYLAND_DISPLAY)"});
    }
    return std::make_unique<GtkDesktopWindow>(request);
}

}  // namespace
}  // namespace oru::service

extern "C" __attribute__((visibility("default"))) const void* oru_desktop_window_module() {
    static const oru::service::DesktopWindowModuleEntry entry{
        .interfaceVersion = oru::service::desktopWindowInterfaceVersion,
        .open = &oru::service::openWindow,
    };
    return &entry;
}
