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
//
// Where windows are composited (always on Wayland; on X11 while a compositing manager runs),
// the window has an alpha channel and the picture is cut to the shape the service asks for:
// rounded corners, through which the desktop shows and the pointer passes. On an X11 screen
// that nobody composites, transparent pixels would show black: there the window is the
// picture's plain rectangle. A window follows a compositing manager that starts or stops.

#include "service/outputs/DesktopWindow.hpp"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <gtk-layer-shell/gtk-layer-shell.h>

#include <algorithm>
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

// Adds the outline of a rectangle with rounded corners, inset by `inset` on every side, to the
// context's path.
void roundedRectangle(cairo_t* context, double width, double height, double radius, double inset) {
    const double left = inset;
    const double top = inset;
    const double right = width - inset;
    const double bottom = height - inset;
    const double corner = std::clamp(radius - inset, 0.0, std::min(right - left, bottom - top) / 2);
    cairo_new_sub_path(context);
    cairo_arc(context, right - corner, top + corner, corner, -G_PI / 2, 0);
    cairo_arc(context, right - corner, bottom - corner, corner, 0, G_PI / 2);
    cairo_arc(context, left + corner, bottom - corner, corner, G_PI / 2, G_PI);
    cairo_arc(context, left + corner, top + corner, corner, G_PI, 3 * G_PI / 2);
    cairo_close_path(context);
}

// The points of a `width` by `height` window inside its rounded corners, row by row: a point
// that the outline crosses counts as inside, so that every pixel of the widget drawn, however
// faint, takes the pointer.
cairo_region_t* roundedRegion(int width, int height, double radius) {
    const auto rows = std::min(static_cast<int>(std::ceil(radius)), height / 2);
    const cairo_rectangle_int_t middle{0, rows, width, height - 2 * rows};
    cairo_region_t* region = cairo_region_create_rectangle(&middle);
    for (int row = 0; row < rows; ++row) {
        // How far the arc is from the side, halfway down the row.
        const double above = radius - (row + 0.5);
        const double inset = radius - std::sqrt(std::max(0.0, radius * radius - above * above));
        const int cut = std::min(static_cast<int>(std::floor(inset)), width / 2);
        const cairo_rectangle_int_t top{cut, row, width - 2 * cut, 1};
        const cairo_rectangle_int_t bottom{cut, height - 1 - row, width - 2 * cut, 1};
        cairo_region_union_rectangle(region, &top);
        cairo_region_union_rectangle(region, &bottom);
    }
    return region;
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
        giveAlphaChannel();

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
        g_signal_connect(gtk_widget_get_screen(GTK_WIDGET(window_)), "composited-changed",
                         G_CALLBACK(&GtkDesktopWindow::compositedChanged), this);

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
        g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(GTK_WIDGET(window_)), this);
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
        shapeInput();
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
    // A window whose pixels have an alpha channel, where the screen has such a visual. The
    // theme's background is not painted under the picture: the drawing area sets every pixel.
    void giveAlphaChannel() {
        GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window_)));
        if (visual == nullptr) return;
        gtk_widget_set_visual(GTK_WIDGET(window_), visual);
        gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
        hasAlpha_ = true;
    }

    // Whether the window is drawn in its shape now, rather than as a plain rectangle: the
    // desktop shows through its transparent pixels only where a compositor blends the windows.
    bool shaped() const {
        return hasAlpha_ && content_.shape.cornerRadius > 0 &&
               gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(window_))) != FALSE;
    }

    // The pointer goes through the cut corners to what is beneath them.
    void shapeInput() {
        if (!shaped()) {
            gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), nullptr);
            return;
        }
        cairo_region_t* region =
            roundedRegion(request_.width, request_.height, content_.shape.cornerRadius);
        gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), region);
        cairo_region_destroy(region);
    }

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

    // Paints the picture: all of it, or in its shape over transparent pixels, with the edge
    // along the outline, one device pixel wide, just inside it.
    static gboolean draw(GtkWidget* area, cairo_t* context, gpointer data) {
        auto* self = static_cast<GtkDesktopWindow*>(data);
        if (self->surface_ == nullptr) return FALSE;
        const WindowShape& shape = self->content_.shape;
        const bool shaped = self->shaped();
        const double width = gtk_widget_get_allocated_width(area);
        const double height = gtk_widget_get_allocated_height(area);
        cairo_save(context);
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        if (shaped) {
            cairo_set_source_rgba(context, 0, 0, 0, 0);
            cairo_paint(context);
            roundedRectangle(context, width, height, shape.cornerRadius, 0);
            cairo_clip(context);
        }
        cairo_set_source_surface(context, self->surface_, 0, 0);
        cairo_paint(context);
        if (shaped && shape.edge) {
            const double pixel = 1.0 / std::max(1, self->scale());
            cairo_set_operator(context, CAIRO_OPERATOR_OVER);
            cairo_set_source_rgba(context, shape.edge->red, shape.edge->green, shape.edge->blue,
                                  shape.edge->opacity);
            cairo_set_line_width(context, pixel);
            roundedRectangle(context, width, height, shape.cornerRadius, pixel / 2);
            cairo_stroke(context);
        }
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

    // A compositing manager started or stopped (X11): the window takes its shape, or leaves it.
    static void compositedChanged(GdkScreen*, gpointer data) {
        auto* self = static_cast<GtkDesktopWindow*>(data);
        self->shapeInput();
        gtk_widget_queue_draw(self->area_);
    }

    struct Press {
        double rootX = 0;
        double rootY = 0;
        WindowPosition start;
        bool dragging = false;
    };

    const WindowRequest request_;
    const Kind kind_;
    bool hasAlpha_ = false;  // the window's visual has an alpha channel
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
