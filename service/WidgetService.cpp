#include "service/WidgetService.hpp"

#include "service/DesktopAppearance.hpp"
#include "service/DesktopWindow.hpp"
#include "service/WallClockTimer.hpp"
#include "service/WindowPositions.hpp"
#include "platform/drawing/FontSet.hpp"
#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/drawing/Renderer.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/views/Layout.hpp"
#include "platform/widgetkit/OutputDirectoryLock.hpp"
#include "platform/widgetkit/ServiceLoop.hpp"
#include "platform/reload/WidgetCenter.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sysexits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <variant>

namespace oru::platform {
namespace {

struct MainLoopRelease {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

// Where the text lines go: standard output, or a file they are appended to. Each line goes out
// whole with write(2), nothing kept back between lines, so that a bar reads it at once.
class TextOutput {
public:
    enum class Outcome { written, closed, failed };

    // Standard output.
    TextOutput() = default;
    // The file at `path`, made (readable by its owner only) when missing.
    static std::expected<TextOutput, std::string> append(const std::filesystem::path& path) {
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
        if (descriptor < 0) {
            return std::unexpected("cannot open \"" + path.string() +
                                   "\" for the text lines: " + std::strerror(errno));
        }
        TextOutput output;
        output.descriptor_ = descriptor;
        output.owned_ = true;
        return output;
    }
    TextOutput(TextOutput&& other) noexcept
        : descriptor_(other.descriptor_), owned_(std::exchange(other.owned_, false)) {}
    TextOutput& operator=(TextOutput&&) = delete;
    ~TextOutput() {
        if (owned_) ::close(descriptor_);
    }

    // Writes `line` and a line break; `closed` when nobody reads them any more, `failed` with
    // the reason in `problem`.
    Outcome write(const std::string& line, std::string& problem) const {
        const std::string whole = line + '\n';
        std::size_t done = 0;
        while (done < whole.size()) {
            const ssize_t count = ::write(descriptor_, whole.data() + done, whole.size() - done);
            if (count >= 0) {
                done += static_cast<std::size_t>(count);
                continue;
            }
            if (errno == EINTR) continue;
            // An output shared with a reader that set it non-blocking: wait until it takes more.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{.fd = descriptor_, .events = POLLOUT, .revents = 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            }
            // The reader went away (SIGPIPE is ignored), or there never was an output.
            if (errno == EPIPE || errno == EBADF) return Outcome::closed;
            problem = std::strerror(errno);
            return Outcome::failed;
        }
        return Outcome::written;
    }

private:
    int descriptor_ = STDOUT_FILENO;
    bool owned_ = false;
};

// The service's state between two wake-ups: what it waits on, and what it draws with. What it
// does at each wake-up, `ServiceLoop` decides; this carries it out. It lives on the stack of
// `runWidgetService`; GLib's sources point at it and are removed before it goes.
class WidgetService {
public:
    // Draws `placements` into `outputDirectory`, and writes text lines to `text` when given.
    WidgetService(const ServedWidget& widget, const ServiceOptions& options,
                  const ServiceContext& context, std::vector<Placement> placements,
                  views::FontSet fonts, std::filesystem::path outputDirectory,
                  const FileManager& fileManager, std::optional<TextOutput> text)
        : widget_(widget),
          options_(options),
          context_(context),
          placements_(std::move(placements)),
          fonts_(fonts),
          measurer_(std::move(fonts)),
          outputDirectory_(std::move(outputDirectory)),
          fileManager_(fileManager),
          text_(std::move(text)),
          bundle_(Bundle::main()),
          languages_(preferredLanguages(context.environment)),
          serviceLoop_(widget.kind, context.clock, [this] { return fetchTimeline(); }) {}

    WidgetService(const WidgetService&) = delete;
    WidgetService& operator=(const WidgetService&) = delete;
    ~WidgetService() { removeSources(); }

    // Draws every placement once for the entry shown now; whether every picture was written.
    bool drawOnce() {
        connectAppearance();
        const Step step = serviceLoop_.started(readAppearance(), TimeZone::current());
        return !step.draw || draw(*step.draw);
    }

    // Serves until a signal; the exit status. A window that is closed goes alone: the pictures,
    // and the other windows, go on.
    int serve() {
        loop_.reset(g_main_loop_new(nullptr, FALSE));
        // SIGHUP is the terminal going away: an end like any other, with the socket removed.
        for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
            sources_.push_back(g_unix_signal_add(signal, &WidgetService::onSignal, this));
        }
        auto timer = WallClockTimer::create();
        if (!timer) {
            reportProblem(context_.program, describe(timer.error()));
            return EX_OSERR;
        }
        timer_ = std::move(*timer);
        sources_.push_back(
            g_unix_fd_add(timer_->fileDescriptor(), G_IO_IN, &WidgetService::onTimer, this));
        if (!openWindows()) return EX_UNAVAILABLE;
        listen();
        connectAppearance();
        if (appearance_) appearance_->observeChanges([this] { appearanceChanged(); });
        carryOut(serviceLoop_.started(readAppearance(), TimeZone::current()));
        // The reader of the lines may have gone before the loop ran.
        if (!textClosed_) g_main_loop_run(loop_.get());
        removeSources();
        return 0;
    }

private:
    bool openWindows() {
        if (!options_.window) return true;
        auto module = DesktopWindowModule::load(context_.windowModuleLocations);
        if (!module) {
            reportProblem(context_.program, "cannot open a window: " + describe(module.error()));
            return false;
        }
        displayName_ = widgetText(*bundle_, widget_.displayNameKey, languages_);
        const auto directories = UserDirectories::from(context_.environment);
        if (directories.stateHome) {
            positionsFile_ = windowPositionsFile(*directories.stateHome, context_.program);
            positions_ = readWindowPositions(*positionsFile_);
        }
        std::vector<int> widths;
        for (const Placement& placement : placements_) {
            widths.push_back(static_cast<int>(std::ceil(displaySize(placement.family).width)));
        }
        const std::vector<int> offsets = windowOffsets(widths, options_.margin);
        for (std::size_t index = 0; index < placements_.size(); ++index) {
            const Placement& placement = placements_[index];
            const std::string key = fileBaseName(placement);
            const views::Size size = displaySize(placement.family);
            const auto saved = positions_.find(key);
            WindowRequest request{
                // Such as "Oru Quota (small dark)".
                .title = displayName_ + " (" + std::string(shortName(placement.family)) + " " +
                         std::string(name(placement.appearance)) + ")",
                .width = widths[index],
                .height = static_cast<int>(std::ceil(size.height)),
                .anchor = options_.anchor,
                .margin = options_.margin,
                .offset = offsets[index],
                .position = saved != positions_.end() ? std::optional<WindowPosition>(saved->second)
                                                      : std::nullopt,
                .report = [program = context_.program](
                              const std::string& problem) { reportProblem(program, problem); },
            };
            auto window = module->open(request);
            if (!window) {
                reportProblem(context_.program,
                              "cannot open a window: " + describe(window.error()));
                return false;
            }
            (*window)->observeClose([this, index] {
                windows_[index].closed = true;
                windows_[index].tree.reset();
            });
            (*window)->observeScale([this, index](int) { showInWindow(index); });
            (*window)->observeMove(
                [this, key](WindowPosition position) { keepPosition(key, position); });
            windows_.push_back(ShownWindow{.window = std::move(*window)});
        }
        return true;
    }

    // Draws the window's tree at the window's scale, and shows it with what it says.
    void showInWindow(std::size_t index) {
        ShownWindow& shown = windows_[index];
        if (shown.closed || !shown.tree) return;
        const int scale = std::max(1, shown.window->scale());
        auto image = views::renderPremultiplied(*shown.tree, scale, fonts_);
        if (!image) {
            reportProblem(context_.program, "cannot draw " + fileBaseName(placements_[index]) +
                                                " for its window: " + describe(image.error()));
            return;
        }
        shown.window->show(WindowContent{
            .picture = WindowPicture{.width = image->width,
                                     .height = image->height,
                                     .stride = image->stride,
                                     .scale = scale,
                                     .bytes = std::move(image->bytes)},
            .url = shown.tree->url,
            .accessibleName = displayName_,
            .description = windowDescription(*shown.tree),
        });
    }

    // Keeps where the user dragged a window, for the next start.
    void keepPosition(const std::string& key, WindowPosition position) {
        positions_[key] = position;
        if (!positionsFile_) return;
        if (auto written = writeWindowPositions(fileManager_, *positionsFile_, positions_);
            !written) {
            reportProblem(context_.program,
                          "cannot keep the window's position: " + describe(written.error()));
        }
    }

    void listen() {
        if (!context_.reloadFolder) {
            reportProblem(
                context_.program,
                "no runtime directory (XDG_RUNTIME_DIR): reload requests cannot reach the "
                "service; it follows its timelines alone");
            return;
        }
        auto listener = ReloadRequestListener::bind(*context_.reloadFolder);
        if (!listener) {
            reportProblem(context_.program, "reload requests cannot reach the service: " +
                                                describe(listener.error()));
            return;
        }
        listener_ = std::move(*listener);
        sources_.push_back(
            g_unix_fd_add(listener_->fileDescriptor(), G_IO_IN, &WidgetService::onRequest, this));
    }

    static gboolean onSignal(gpointer self) {
        g_main_loop_quit(static_cast<WidgetService*>(self)->loop_.get());
        return G_SOURCE_CONTINUE;
    }

    static gboolean onRequest(gint, GIOCondition, gpointer self) {
        auto& service = *static_cast<WidgetService*>(self);
        std::vector<std::string> kinds;
        while (auto kind = service.listener_->receive(std::chrono::milliseconds(0))) {
            kinds.push_back(std::move(*kind));
        }
        service.carryOut(service.serviceLoop_.reloadRequested(kinds, TimeZone::current()));
        return G_SOURCE_CONTINUE;
    }

    static gboolean onTimer(gint, GIOCondition, gpointer self) {
        auto& service = *static_cast<WidgetService*>(self);
        // The zone is looked up at every wake: a laptop that travels changes it while the
        // service runs.
        const TimeZone timeZone = TimeZone::current();
        service.carryOut(service.timer_->take() == WallClockTimer::Event::clockChanged
                             ? service.serviceLoop_.clockSet(timeZone)
                             : service.serviceLoop_.timerFired(timeZone));
        return G_SOURCE_CONTINUE;
    }

    void appearanceChanged() {
        carryOut(serviceLoop_.appearanceChanged(readAppearance(), TimeZone::current()));
    }

    // The desktop is asked for its appearance only when a placement follows it.
    void connectAppearance() {
        const bool follows =
            std::any_of(placements_.begin(), placements_.end(), [](const Placement& placement) {
                return placement.appearance == Appearance::automatic;
            });
        if (follows) appearance_ = DesktopAppearance::connect();
    }

    std::optional<views::ColorScheme> readAppearance() const {
        return appearance_ ? appearance_->preferredColorScheme() : std::nullopt;
    }

    // Asks the provider for a timeline, keeping its entries' views for drawing and handing
    // their dates to the loop.
    ReceivedTimeline fetchTimeline() {
        ServedTimeline timeline = widget_.timeline();
        entryView_ = std::move(timeline.view);
        entrySummary_ = std::move(timeline.summary);
        return ReceivedTimeline{.entryDates = std::move(timeline.entryDates),
                                .policy = timeline.policy,
                                .entries = std::move(timeline.entries)};
    }

    // Draws what the loop asked for, then sets the timer as it said. The service ends once
    // nobody reads its lines any more.
    void carryOut(const Step& step) {
        if (step.draw) draw(*step.draw);
        if (textClosed_) {
            if (loop_) g_main_loop_quit(loop_.get());
            return;
        }
        if (!step.wake) return;
        if (auto set = timer_->wakeAt(step.wake->moment); !set) {
            reportProblem(context_.program, describe(set.error()));
        }
    }

    // Writes the line, then draws the pictures; whether everything was written (a closed
    // output for the lines included).
    bool draw(const DrawRequest& request) {
        const bool written = writeText(request);
        return drawPictures(request) && written;
    }

    // Writes the entry's line when it says something else than the last one written.
    bool writeText(const DrawRequest& request) {
        if (!text_ || textClosed_ || !entrySummary_) return true;
        // The summary says what the first offered family shows, in which the timeline was
        // asked for; the long form is what the medium widget shows, or the last offered.
        const std::vector<WidgetFamily>& offered = widget_.families;
        const WidgetFamily first = offered.empty() ? WidgetFamily::systemSmall : offered.front();
        const WidgetSummary summary = entrySummary_(
            request.entry, renderingEnvironment(Placement{first, Appearance::light}, request));
        // Only the waybar line has a long form: a plain line lays nothing out.
        const std::string tooltip =
            *options_.text == TextFormat::waybar ? longForm(request) : std::string();
        const std::string line = textLine(*options_.text, summary, tooltip);
        if (line == lastLine_) return true;
        std::string problem;
        switch (text_->write(line, problem)) {
            case TextOutput::Outcome::written: lastLine_ = line; return true;
            case TextOutput::Outcome::closed: textClosed_ = true; return true;
            case TextOutput::Outcome::failed:
                reportProblem(context_.program, "cannot write the text line: " + problem);
                return false;
        }
        return false;
    }

    // What the medium widget shows (or the last offered family), one text a line.
    std::string longForm(const DrawRequest& request) const {
        const std::vector<WidgetFamily>& offered = widget_.families;
        const bool medium = offered.empty() ||
                            std::ranges::find(offered, WidgetFamily::systemMedium) != offered.end();
        const WidgetFamily family = medium ? WidgetFamily::systemMedium : offered.back();
        const views::View view = placedContent(
            entryView_(request.entry,
                       renderingEnvironment(Placement{family, Appearance::light}, request)),
            widget_.contentMargins);
        return windowDescription(views::layout(view, displaySize(family), measurer_));
    }

    bool drawPictures(const DrawRequest& request) {
        if (placements_.empty()) return true;
        // The directory is made again when it went away while the service ran.
        if (auto created = fileManager_.createDirectory(URL{outputDirectory_}, true); !created) {
            reportProblem(context_.program, describe(created.error()));
            return false;
        }
        bool written = true;
        for (std::size_t index = 0; index < placements_.size(); ++index) {
            const Placement& placement = placements_[index];
            const views::View view =
                placedContent(entryView_(request.entry, renderingEnvironment(placement, request)),
                              widget_.contentMargins);
            const views::LaidOutView tree =
                views::layout(view, displaySize(placement.family), measurer_);
            written = writePictures(placement, tree) && written;
            if (index < windows_.size() && !windows_[index].closed) {
                windows_[index].tree = tree;
                showInWindow(index);
            }
        }
        return written;
    }

    // A picture is replaced in one step but not synced to the disk (see `views::renderPng`): one lost
    // in a crash of the system is drawn again at the next start.
    bool writePictures(const Placement& placement, const views::LaidOutView& tree) const {
        const auto base = outputDirectory_ / fileBaseName(placement);
        auto drawn = views::renderPng(tree, options_.scale, base.string() + ".png", fonts_);
        if (drawn && options_.svg) drawn = views::renderSvg(tree, base.string() + ".svg", fonts_);
        if (!drawn) {
            reportProblem(context_.program, "cannot draw " + fileBaseName(placement) + ": " +
                                                describe(drawn.error()));
        }
        return drawn.has_value();
    }

    WidgetRenderingEnvironment renderingEnvironment(const Placement& placement,
                                                    const DrawRequest& request) const {
        views::ColorScheme scheme = views::ColorScheme::light;
        switch (placement.appearance) {
            case Appearance::light: break;
            case Appearance::dark: scheme = views::ColorScheme::dark; break;
            case Appearance::automatic:
                scheme = request.preferredScheme.value_or(views::ColorScheme::light);
                break;
        }
        return WidgetRenderingEnvironment{
            .widgetFamily = placement.family,
            .colorScheme = scheme,
            .mainBundle = bundle_,
            .preferredLanguages = languages_,
            .timeZone = request.timeZone,
        };
    }

    void removeSources() {
        for (guint source : sources_) g_source_remove(source);
        sources_.clear();
    }

    const ServedWidget& widget_;
    const ServiceOptions& options_;
    const ServiceContext& context_;
    const std::vector<Placement> placements_;
    const views::FontSet fonts_;
    const views::PangoTextMeasurer measurer_;
    const std::filesystem::path outputDirectory_;
    const FileManager& fileManager_;
    const std::optional<TextOutput> text_;
    const std::shared_ptr<const Bundle> bundle_;
    const std::vector<std::string> languages_;

    std::unique_ptr<GMainLoop, MainLoopRelease> loop_;
    std::vector<guint> sources_;
    // Wakes the service at the next moment of its timeline, on the wall clock.
    std::optional<WallClockTimer> timer_;
    std::optional<ReloadRequestListener> listener_;
    std::optional<DesktopAppearance> appearance_;
    // A window per placement, in the placements' order, with the tree it shows.
    struct ShownWindow {
        std::unique_ptr<DesktopWindow> window;
        std::optional<views::LaidOutView> tree;
        bool closed = false;
    };
    std::vector<ShownWindow> windows_;
    std::string displayName_;
    std::optional<std::filesystem::path> positionsFile_;
    WindowPositions positions_;

    // The views of the current timeline's entries; its dates and policy the loop follows.
    decltype(ServedTimeline::view) entryView_;
    decltype(ServedTimeline::summary) entrySummary_;
    // The text line written last, and whether its reader has gone.
    std::string lastLine_;
    bool textClosed_ = false;
    ServiceLoop serviceLoop_;
};

}  // namespace

std::string_view name(Appearance appearance) {
    return nameIn(appearanceNames, appearance);
}

std::optional<Appearance> appearanceNamed(std::string_view name) {
    return valueNamed(appearanceNames, name);
}

std::string fileBaseName(const Placement& placement) {
    return std::string(shortName(placement.family)) + "-" + std::string(name(placement.appearance));
}

views::View placedContent(views::View content, bool contentMargins) {
    if (!contentMargins) return content;
    return content.padding(views::EdgeInsets::all(serviceContentMargin));
}

std::optional<std::filesystem::path> defaultOutputDirectory(const UserDirectories& directories,
                                                            std::string_view program) {
    if (directories.runtimeDir) return *directories.runtimeDir / program;
    if (directories.stateHome) return *directories.stateHome / program;
    return std::nullopt;
}

std::vector<Placement> placements(const ServiceOptions& options,
                                  const std::vector<WidgetFamily>& offered) {
    const auto& families = options.families.empty() ? offered : options.families;
    std::vector<Placement> result;
    for (WidgetFamily family : families) {
        if (std::find(offered.begin(), offered.end(), family) == offered.end()) continue;
        for (Appearance appearance : options.appearances) {
            const Placement placement{family, appearance};
            if (std::find(result.begin(), result.end(), placement) == result.end()) {
                result.push_back(placement);
            }
        }
    }
    return result;
}

std::vector<int> windowOffsets(const std::vector<int>& widths, int margin) {
    std::vector<int> offsets;
    int along = 0;
    for (int width : widths) {
        offsets.push_back(along);
        along += width + margin;
    }
    return offsets;
}

std::string windowDescription(const views::LaidOutView& tree) {
    std::string description;
    for (const std::string& text : views::spokenTexts(tree)) {
        if (!description.empty()) description += '\n';
        description += text;
    }
    return description;
}

int runWidgetService(const ServedWidget& widget, const ServiceOptions& options,
                     const ServiceContext& context) {
    if (options.text && !widget.textSummary) {
        reportProblem(context.program, "--text: this widget offers no text form");
        return EX_USAGE;
    }
    // A closed standard output or error (the terminal's reader gone) must not end the service:
    // its writes fail instead.
    std::signal(SIGPIPE, SIG_IGN);
    std::optional<TextOutput> text;
    if (options.text) {
        if (options.textOutput) {
            auto opened = TextOutput::append(*options.textOutput);
            if (!opened) {
                reportProblem(context.program, opened.error());
                return EX_CANTCREAT;
            }
            text.emplace(std::move(*opened));
        } else {
            text.emplace();
        }
    }
    const auto directories = UserDirectories::from(context.environment);
    const DefaultFileManager fileManager(directories);
    // Text alone needs no picture directory, and takes none from another service.
    std::optional<std::filesystem::path> outputDirectory;
    std::optional<OutputDirectoryLock> lock;
    if (options.pictures) {
        outputDirectory = options.outputDirectory
                              ? options.outputDirectory
                              : defaultOutputDirectory(directories, context.program);
        if (!outputDirectory) {
            reportProblem(
                context.program,
                "no directory for the pictures: give --output, or set XDG_RUNTIME_DIR or HOME");
            return EX_CANTCREAT;
        }
        if (auto created = fileManager.createDirectory(URL{*outputDirectory}, true); !created) {
            reportProblem(context.program, describe(created.error()));
            return EX_CANTCREAT;
        }
        // Two services drawing into one directory would replace each other's pictures.
        auto acquired = OutputDirectoryLock::acquire(*outputDirectory, context.program);
        if (!acquired) {
            const auto* inUse = std::get_if<OutputDirectoryInUse>(&acquired.error());
            reportProblem(context.program,
                          inUse ? describe(*inUse) : describe(std::get<Error>(acquired.error())));
            return inUse ? EX_TEMPFAIL : EX_CANTCREAT;
        }
        lock.emplace(std::move(*acquired));
    }
    auto fonts = views::FontSet::load();
    if (!fonts) {
        reportProblem(context.program, describe(fonts.error()));
        return EX_UNAVAILABLE;
    }
    for (const std::string& substitution : fonts->substitutions()) {
        reportProblem(context.program, substitution);
    }

    auto chosen =
        options.pictures ? placements(options, widget.families) : std::vector<Placement>{};
    // Lines on standard output are a bar's input: the paths would spoil it.
    if (!options.text || options.textOutput) {
        for (const Placement& placement : chosen) {
            std::printf("%s\n", (*outputDirectory / (fileBaseName(placement) + ".png")).c_str());
            if (options.svg) {
                std::printf("%s\n",
                            (*outputDirectory / (fileBaseName(placement) + ".svg")).c_str());
            }
        }
        std::fflush(stdout);
    }

    WidgetService service(widget, options, context, std::move(chosen), std::move(*fonts),
                          outputDirectory.value_or(std::filesystem::path()), fileManager,
                          std::move(text));
    if (options.once) return service.drawOnce() ? 0 : EX_IOERR;
    return service.serve();
}

}  // namespace oru::platform
