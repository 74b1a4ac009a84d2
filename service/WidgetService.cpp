#include "service/WidgetService.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/foundation/WallClockTimer.hpp"
#include "platform/reload/WidgetCenter.hpp"
#include "platform/widgetkit/ServiceLoop.hpp"
#include "service/DesktopAppearance.hpp"
#include "service/outputs/Output.hpp"
#include "service/outputs/WindowOutput.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sysexits.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace oru::service {
namespace {

using platform::TimeZone;

// How soon an output that failed to show an entry is tried again, and how long the wait grows
// to as it goes on failing: a full disk or a missing folder may come back at any time.
constexpr std::chrono::milliseconds firstRetryDelay{1000};
constexpr std::chrono::milliseconds lastRetryDelay{30000};

struct MainLoopRelease {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

// What of the desktop's appearance the placements follow: its scheme (a placement's appearance
// is auto), its contrast (--contrast auto, and there are placements).
struct DesktopFollowing {
    bool scheme = false;
    bool contrast = false;
};

// The service's state between two wake-ups: what it waits on, and the outputs it shows the
// entry in. What it does at each wake-up, `ServiceLoop` decides; this carries it out. It lives
// on the stack of `runWidgetService`; GLib's sources point at it and are removed before it goes.
class WidgetService {
public:
    WidgetService(const platform::ServedWidget& widget, const ServiceOptions& options,
                  const ServiceContext& context, const DrawingResources& resources,
                  DesktopFollowing follows)
        : widget_(widget),
          options_(options),
          context_(context),
          resources_(resources),
          follows_(follows),
          serviceLoop_(widget.kind, context.clock, [&widget] { return widget.timeline(); }) {}

    // Shows the entries in `output` too, after those added before it.
    void add(std::unique_ptr<Output> output) { outputs_.push_back(std::move(output)); }

    // Calls `ready` whenever `fd` is ready for `events`, until it returns false.
    void watch(int fd, short events, std::function<bool(short)> ready) {
        auto* watch = new Watch{.service = this, .ready = std::move(ready), .source = 0};
        watch->source = g_unix_fd_add_full(
            G_PRIORITY_DEFAULT, fd, static_cast<GIOCondition>(events), &WidgetService::onWatch,
            watch, [](gpointer data) { delete static_cast<Watch*>(data); });
        watches_.push_back(watch->source);
    }

    // The options the settings file now gives, when they differ from those the service ran
    // with: it ended to be opened anew with them.
    std::optional<ServiceOptions> takeNextOptions() { return std::exchange(nextOptions_, {}); }

    // Ends the service once the event at hand is dealt with.
    void end() {
        ended_ = true;
        if (loop_) g_main_loop_quit(loop_.get());
    }

    WidgetService(const WidgetService&) = delete;
    WidgetService& operator=(const WidgetService&) = delete;
    ~WidgetService() {
        removeSources();
        for (auto& output : outputs_) output->stop();
    }

    // Every output is open: each says what it says at the start.
    void begin() {
        for (auto& output : outputs_) output->begin();
    }

    // Shows the entry of now once; whether it reached the user everywhere (an output whose
    // reader has gone counts as reached).
    bool showOnce() {
        connectAppearance();
        const platform::Step step = serviceLoop_.started(readAppearance(), TimeZone::current());
        return !step.draw || show(*step.draw);
    }

    // Serves until a signal, or until an output's reader has gone; the exit status.
    int serve() {
        loop_.reset(g_main_loop_new(nullptr, FALSE));
        // SIGHUP is the terminal going away: an end like any other, with the socket removed.
        for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
            sources_.push_back(g_unix_signal_add(signal, &WidgetService::onSignal, this));
        }
        auto timer = platform::WallClockTimer::create();
        if (!timer) {
            platform::reportProblem(context_.program, platform::describe(timer.error()));
            return EX_OSERR;
        }
        timer_ = std::move(*timer);
        sources_.push_back(
            g_unix_fd_add(timer_->fileDescriptor(), G_IO_IN, &WidgetService::onTimer, this));
        listen();
        watchSettings();
        connectAppearance();
        if (appearance_) appearance_->observeChanges([this] { appearanceChanged(); });
        carryOut(serviceLoop_.started(readAppearance(), TimeZone::current()));
        // An output's reader may have gone before the loop ran.
        if (!ended_) g_main_loop_run(loop_.get());
        removeSources();
        return 0;
    }

private:
    // Listens for reload requests. A folder that cannot be listened in yet (the runtime
    // directory not made yet at login, a folder with the wrong owner or mode) is tried again,
    // later each time; the service says so once, and reloads once it listens, in case a publish
    // went unheard meanwhile.
    void listen() {
        if (!context_.reloadFolder) {
            platform::reportProblem(
                context_.program,
                "no runtime directory (XDG_RUNTIME_DIR): reload requests cannot reach the "
                "service; it follows its timelines alone");
            return;
        }
        auto listener = platform::ReloadRequestListener::bind(*context_.reloadFolder);
        if (!listener) {
            if (!listenFailed_) {
                platform::reportProblem(context_.program,
                                        "reload requests cannot reach the service: " +
                                            platform::describe(listener.error()) +
                                            "; trying again until they can");
                listenFailed_ = true;
            }
            listenSource_ = g_timeout_add(static_cast<guint>(listenDelay_.count()),
                                          &WidgetService::onListenAgain, this);
            listenDelay_ = std::min(listenDelay_ * 2, lastRetryDelay);
            return;
        }
        listener_ = std::move(*listener);
        sources_.push_back(
            g_unix_fd_add(listener_->fileDescriptor(), G_IO_IN, &WidgetService::onRequest, this));
        if (listenFailed_) {
            platform::reportProblem(
                context_.program,
                "reload requests reach the service now, at \"" + listener_->path().string() + "\"");
            const std::vector<std::string> kinds{widget_.kind};
            carryOut(serviceLoop_.reloadRequested(kinds, TimeZone::current()));
        }
    }

    static gboolean onListenAgain(gpointer self) {
        auto& service = *static_cast<WidgetService*>(self);
        service.listenSource_ = 0;
        service.listen();
        return G_SOURCE_REMOVE;
    }

    struct Watch {
        WidgetService* service;
        std::function<bool(short)> ready;
        guint source;
    };

    static gboolean onWatch(gint, GIOCondition condition, gpointer data) {
        auto& watch = *static_cast<Watch*>(data);
        if (watch.ready(static_cast<short>(condition))) return G_SOURCE_CONTINUE;
        std::erase(watch.service->watches_, watch.source);
        return G_SOURCE_REMOVE;
    }

    static gboolean onSignal(gpointer self) {
        g_main_loop_quit(static_cast<WidgetService*>(self)->loop_.get());
        return G_SOURCE_CONTINUE;
    }

    static gboolean onRequest(gint, GIOCondition, gpointer self) {
        auto& service = *static_cast<WidgetService*>(self);
        std::vector<std::string> kinds;
        bool showAgain = false;
        while (auto request = service.listener_->receive(std::chrono::milliseconds(0))) {
            if (*request == platform::showWindowsRequest) {
                showAgain = true;
            } else {
                kinds.push_back(std::move(*request));
            }
        }
        if (showAgain) {
            for (auto& output : service.outputs_) output->showAgain();
        }
        if (kinds.empty()) return G_SOURCE_CONTINUE;
        service.carryOut(service.serviceLoop_.reloadRequested(kinds, TimeZone::current()));
        return G_SOURCE_CONTINUE;
    }

    static gboolean onTimer(gint, GIOCondition, gpointer self) {
        auto& service = *static_cast<WidgetService*>(self);
        // The zone is looked up at every wake: a laptop that travels changes it while the
        // service runs.
        const TimeZone timeZone = TimeZone::current();
        service.carryOut(service.timer_->take() == platform::WallClockTimer::Event::clockChanged
                             ? service.serviceLoop_.clockSet(timeZone)
                             : service.serviceLoop_.timerFired(timeZone));
        return G_SOURCE_CONTINUE;
    }

    // Watches the folder of the settings file: an editor may replace the file rather than write
    // it.
    void watchSettings() {
        if (!context_.settingsFile || !context_.readOptions) return;
        const auto folder = context_.settingsFile->parent_path();
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        platform::FileDescriptor watched(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (!watched.valid() ||
            ::inotify_add_watch(watched.get(), folder.c_str(),
                                IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE) < 0) {
            return;
        }
        settingsWatch_ = std::move(watched);
        watch(settingsWatch_.get(), POLLIN, [this](short) {
            settingsEvents();
            return true;
        });
    }

    // Takes on what the settings file gives now, if it names it among the events: a file that
    // gives no options (a bad value, a line that is no setting) leaves those in force.
    void settingsEvents() {
        alignas(inotify_event) char buffer[4096];
        bool touched = false;
        for (ssize_t length; (length = ::read(settingsWatch_.get(), buffer, sizeof buffer)) > 0;) {
            for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                const std::string_view name(buffer + at + sizeof event,
                                            ::strnlen(buffer + at + sizeof event, event.len));
                if (name == context_.settingsFile->filename().string()) touched = true;
                at += sizeof event + event.len;
            }
        }
        if (!touched) return;
        auto next = context_.readOptions();
        if (!next) {
            platform::reportProblem(context_.program,
                                    next.error() + "; the settings in force stay");
            return;
        }
        if (next->given.values == options_.given.values) return;
        nextOptions_ = std::move(*next);
        end();
    }

    void appearanceChanged() {
        carryOut(serviceLoop_.appearanceChanged(readAppearance(), TimeZone::current()));
    }

    // The desktop is asked for its appearance only when a placement follows it. Without the
    // module that asks, such a placement is drawn as when the desktop states no preference.
    void connectAppearance() {
        if (!follows_.scheme && !follows_.contrast) return;
        auto connected = connectDesktopAppearance(context_.sessionBusModuleLocations);
        if (!connected) {
            platform::reportProblem(context_.program, connected.error());
            return;
        }
        appearance_ = std::move(*connected);
    }

    // What the desktop prefers, of what the placements follow: a change of the rest draws
    // nothing anew.
    platform::PreferredAppearance readAppearance() const {
        if (!appearance_) return {};
        return {
            .colorScheme = follows_.scheme ? appearance_->preferredColorScheme() : std::nullopt,
            .contrast = follows_.contrast ? appearance_->preferredContrast() : std::nullopt,
        };
    }

    // Shows what the loop asked for, or again to the outputs that failed to show what it asked
    // for last, then sets the timer as it said. The service ends once an output's reader has
    // gone.
    void carryOut(const platform::Step& step) {
        if (step.draw) {
            show(*step.draw);
        } else if (!failed_.empty()) {
            retry();
        }
        if (ended_ || !step.wake) return;
        if (auto set = timer_->wakeAt(step.wake->moment); !set) {
            platform::reportProblem(context_.program, platform::describe(set.error()));
        }
    }

    // Hands the entry to every output, in their order; whether it reached the user everywhere.
    bool show(const platform::DrawRequest& request) {
        shown_ = Shown{.timeline = serviceLoop_.timeline(), .request = request};
        failed_.clear();
        for (std::size_t index = 0; index < outputs_.size(); ++index) failed_.push_back(index);
        retryDelay_ = firstRetryDelay;
        return deliver();
    }

    // Hands the entry shown to the outputs that failed to show it; whether all of them did now.
    // Those that fail again are tried once more later, each time a little later, until they
    // succeed or another entry is shown.
    bool deliver() {
        const ShownEntry entry(widget_, shown_->timeline, shown_->request.entry,
                               shown_->request.timeZone, shown_->request.preferred.colorScheme,
                               contrastOf(options_.contrast, shown_->request.preferred.contrast),
                               resources_);
        std::vector<std::size_t> stillFailing;
        for (std::size_t index : failed_) {
            switch (outputs_[index]->show(entry)) {
                case Delivery::shown: break;
                case Delivery::failed: stillFailing.push_back(index); break;
                case Delivery::closed: end(); break;
            }
        }
        failed_ = std::move(stillFailing);
        if (!failed_.empty() && loop_ && retrySource_ == 0) {
            retrySource_ = g_timeout_add(static_cast<guint>(retryDelay_.count()),
                                         &WidgetService::onRetry, this);
        }
        return failed_.empty();
    }

    void retry() {
        if (retrySource_ != 0) g_source_remove(std::exchange(retrySource_, 0));
        deliver();
    }

    static gboolean onRetry(gpointer self) {
        auto& service = *static_cast<WidgetService*>(self);
        service.retrySource_ = 0;
        service.retryDelay_ = std::min(service.retryDelay_ * 2, lastRetryDelay);
        service.retry();
        return G_SOURCE_REMOVE;
    }

    void removeSources() {
        for (guint source : sources_) g_source_remove(source);
        sources_.clear();
        if (retrySource_ != 0) g_source_remove(std::exchange(retrySource_, 0));
        if (listenSource_ != 0) g_source_remove(std::exchange(listenSource_, 0));
        for (guint source : watches_) g_source_remove(source);
        watches_.clear();
    }

    const platform::ServedWidget& widget_;
    const ServiceOptions& options_;
    const ServiceContext& context_;
    const DrawingResources& resources_;
    std::vector<std::unique_ptr<Output>> outputs_;
    const DesktopFollowing follows_;

    std::unique_ptr<GMainLoop, MainLoopRelease> loop_;
    std::vector<guint> sources_;
    // The outputs' waits on their descriptors.
    std::vector<guint> watches_;
    // Wakes the service at the next moment of its timeline, on the wall clock.
    std::optional<platform::WallClockTimer> timer_;
    std::optional<platform::ReloadRequestListener> listener_;
    // Whether listening failed, and when it is tried again.
    bool listenFailed_ = false;
    guint listenSource_ = 0;
    std::chrono::milliseconds listenDelay_ = firstRetryDelay;
    std::unique_ptr<DesktopAppearance> appearance_;
    platform::FileDescriptor settingsWatch_;
    std::optional<ServiceOptions> nextOptions_;
    // Whether an output's reader has gone, which ends the service.
    bool ended_ = false;
    // The entry the outputs were handed last, and those of them that failed to show it, by
    // index; they are tried again after `retryDelay_`.
    struct Shown {
        platform::AnyTimeline timeline;
        platform::DrawRequest request;
    };
    std::optional<Shown> shown_;
    std::vector<std::size_t> failed_;
    guint retrySource_ = 0;
    std::chrono::milliseconds retryDelay_ = firstRetryDelay;
    platform::ServiceLoop serviceLoop_;
};

}  // namespace

namespace {

// Serves with `options` until the end; with `next` set when the settings file gave other
// options to serve with.
int serveWith(const platform::ServedWidget& widget, const ServiceOptions& options,
              const ServiceContext& context, std::optional<ServiceOptions>& next) {
    const platform::DefaultFileManager fileManager(
        platform::UserDirectories::from(context.environment));
    const bool drawsPlacements = std::ranges::any_of(
        options.outputs, [](const auto& kind) { return kind->drawsPlacements(); });
    std::unique_ptr<platform::views::Drawing> drawing;
    if (drawsPlacements) {
        if (!context.loadDrawing) {
            platform::reportProblem(context.program, "this service cannot draw");
            return EX_UNAVAILABLE;
        }
        auto loaded = context.loadDrawing();
        if (!loaded) {
            platform::reportProblem(context.program, platform::describe(loaded.error()));
            return EX_UNAVAILABLE;
        }
        drawing = std::move(*loaded);
        for (const std::string& substitution : drawing->substitutions()) {
            platform::reportProblem(context.program, substitution);
        }
    }
    const DrawingResources resources{
        .bundle = platform::Bundle::main(),
        .languages = platform::preferredLanguages(context.environment),
        .measurer = drawing ? &drawing->measurer() : nullptr,
    };

    const auto chosen = drawsPlacements
                            ? placements(options.families, options.appearances, widget.families)
                            : std::vector<Placement>{};
    // The outputs wait on their descriptors, and end the service, through the service, which
    // is made after the context they keep and so goes before it.
    WidgetService* running = nullptr;
    OutputContext outputContext{
        .program = context.program,
        .widget = widget,
        .placements = chosen,
        .drawing = drawing.get(),
        .resources = resources,
        .fileManager = fileManager,
        .environment = context.environment,
        .clock = context.clock,
        .windowModuleLocations = context.windowModuleLocations,
        .sessionBusModuleLocations = context.sessionBusModuleLocations,
        .standardOutputFree = std::ranges::none_of(
            options.outputs, [](const auto& kind) { return kind->takesStandardOutput(); }),
        .watch = {},
        .end = [&running] { running->end(); },
    };
    if (!options.once) {
        outputContext.watch = [&running](int fd, short events, std::function<bool(short)> ready) {
            running->watch(fd, events, std::move(ready));
        };
    }
    WidgetService service(widget, options, context, resources,
                          {.scheme = followsDesktop(chosen),
                           .contrast = !chosen.empty() && options.contrast == Contrast::automatic});
    running = &service;
    for (const auto& kind : options.outputs) {
        auto opened = kind->open(outputContext);
        if (!opened && opened.error().windowsOf && options.output<WindowKind>() &&
            platform::requestShowWindows(context.reloadFolder, *opened.error().windowsOf)) {
            // Started again from the desktop's menu while it runs: the running service shows
            // its windows again, as an application brings its window forward.
            platform::reportProblem(context.program, "the widget runs already (process " +
                                                         std::to_string(*opened.error().windowsOf) +
                                                         "): its windows are shown again");
            return 0;
        }
        if (!opened) {
            platform::reportProblem(context.program, opened.error().message);
            return opened.error().status;
        }
        service.add(std::move(*opened));
    }
    service.begin();
    if (options.once) return service.showOnce() ? 0 : EX_IOERR;
    const int status = service.serve();
    next = service.takeNextOptions();
    return status;
}

}  // namespace

int runWidgetService(const platform::ServedWidget& widget, const ServiceOptions& options,
                     const ServiceContext& context) {
    // A closed standard output or error (the terminal's reader gone) must not end the service:
    // its writes fail instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Other settings open every output anew: the pictures, windows, lines and notifications
    // asked for then.
    ServiceOptions current = options;
    for (;;) {
        std::optional<ServiceOptions> next;
        const int status = serveWith(widget, current, context, next);
        if (!next) return status;
        current = std::move(*next);
    }
}

}  // namespace oru::service
