/*
 * Shows each placement's picture in a desktop window of its own. `WindowKind::open` loads the
 * window module, reads the positions kept by an earlier run and has `openWindows` make the
 * windows, which get their first content from `show`. `show` stores each placement's laid-out tree
 * and colour scheme, and `draw` turns the stored tree into pixels; a change of scale and
 * `showAgain` draw from that same tree. A window and its placement share one index, so the two
 * lists must keep the same order. When a window is moved, its position is written back under the
 * placement's file base name.
 */
#include "service/outputs/WindowOutput.hpp"

#include "platform/foundation/Error.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "service/outputs/OptionChoices.hpp"
#include "service/outputs/WindowPositions.hpp"

#include <sysexits.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace oru::service {
namespace {

class WindowOutput final : public Output {
public:
    WindowOutput(const OutputContext& context, std::string displayName,
                 std::optional<std::filesystem::path> positionsFile, WindowPositions positions)
        : context_(context),
          displayName_(std::move(displayName)),
          positionsFile_(std::move(positionsFile)),
          positions_(std::move(positions)) {}

    // Opens a window for each placement, laid out side by side from the anchor.
    std::expected<void, std::string> openWindows(const DesktopWindowModule& module,
                                                 const WindowOptions& options) {
        std::vector<int> widths;
        for (const Placement& placement : context_.placements) {
            // Rounded up, so that a fractional width still fits in whole units: 169.5 gives 170.
            widths.push_back(
                static_cast<int>(std::ceil(platform::displaySize(placement.family).width)));
        }
        const std::vector<int> offsets = windowOffsets(widths, options.margin);
        for (std::size_t index = 0; index < context_.placements.size(); ++index) {
            const Placement& placement = context_.placements[index];
            const std::string key = fileBaseName(placement);
            // The key comes from the placement, not from its index, so a saved position is found
            // again when the placements come in another order. A placement without one sends no
            // position, only the anchor, margin and offset.
            const auto saved = positions_.find(key);
            WindowRequest request{
                // Such as "Oru Quota (small dark)".
                .title = displayName_ + " (" + std::string(platform::shortName(placement.family)) +
                         " " + std::string(name(placement.appearance)) + ")",
                .width = widths[index],
                .height =
                    static_cast<int>(std::ceil(platform::displaySize(placement.family).height)),
                .anchor = options.anchor,
                .margin = options.margin,
                .offset = offsets[index],
                .position = saved != positions_.end() ? std::optional(saved->second) : std::nullopt,
                .report =
                    [program = context_.program](const std::string& problem) {
                        platform::reportProblem(program, problem);
                    },
            };
            auto window = module.open(request);
            // One window that cannot be opened fails them all: the caller drops the output, and
            // the windows opened in earlier rounds go with it.
            if (!window) return std::unexpected(platform::describe(window.error()));
            (*window)->observeClose([this, index] { windows_[index].closed = true; });
            (*window)->observeScale([this, index](int) { draw(index); });
            (*window)->observeMove(
                [this, key](WindowPosition position) { keepPosition(key, position); });
            // The callbacks above look the window up by index because growing the vector may move
            // its elements, which would leave a reference dangling. The index fits since each
            // round that gets this far adds exactly one element.
            windows_.push_back(Shown{.window = std::move(*window)});
        }
        return {};
    }

    // A closed window keeps the tree it would show, for when it is shown again.
    Delivery show(const ShownEntry& entry) override {
        for (std::size_t index = 0; index < windows_.size(); ++index) {
            windows_[index].tree = entry.laidOut(context_.placements[index]);
            windows_[index].scheme = entry.scheme(context_.placements[index]);
            draw(index);
        }
        return Delivery::shown;
    }

    // Brings back only the windows that were closed; the open ones are left as they are.
    void showAgain() override {
        for (std::size_t index = 0; index < windows_.size(); ++index) {
            if (!windows_[index].closed) continue;
            // Cleared before `draw`, which skips a window marked closed. Drawing comes before
            // `present`, so that the window returns with the newest tree and not with the picture
            // it had when it was closed.
            windows_[index].closed = false;
            draw(index);
            windows_[index].window->present();
        }
    }

    // With the list empty, a later `show` or `showAgain` finds no window and does nothing.
    void stop() override { windows_.clear(); }

private:
    // Draws the window's tree at the window's scale, and shows it with what it says.
    void draw(std::size_t index) {
        Shown& shown = windows_[index];
        // There is no tree before the first `show`, so a change of scale that early has nothing to
        // draw.
        if (shown.closed || !shown.tree) return;
        // At least 1, so that a window giving a scale of 0 is still drawn at the plain size.
        const int scale = std::max(1, shown.window->scale());
        auto image = context_.drawing->pixels(*shown.tree, scale);
        if (!image) {
            platform::reportProblem(context_.program,
                                    "cannot draw " + fileBaseName(context_.placements[index]) +
                                        " for its window: " + platform::describe(image.error()));
            // The window keeps what it showed before, and the other windows are still drawn.
            return;
        }
        // The image is made anew at each draw, so its bytes can be moved out; the tree is only
        // read, as the next change of scale needs it again.
        shown.window->show(WindowContent{
            .picture = WindowPicture{.width = image->width,
                                     .height = image->height,
                                     .stride = image->stride,
                                     .scale = scale,
                                     .bytes = std::move(image->bytes)},
            .shape = windowShape(shown.scheme),
            .url = shown.tree->url,
            .accessibleName = displayName_,
            .description = windowDescription(*shown.tree),
        });
    }

    // Keeps where the user dragged a window, for the next start.
    void keepPosition(const std::string& key, WindowPosition position) {
        // The map is updated first and written whole, so positions read at the start for
        // placements not open now stay in the file, and a move whose write failed is written along
        // with the next one.
        positions_[key] = position;
        // Without a state directory there is no file, and the position is forgotten when the
        // output ends.
        if (!positionsFile_) return;
        if (auto written = writeWindowPositions(context_.fileManager, *positionsFile_, positions_);
            !written) {
            platform::reportProblem(context_.program, "cannot keep the window's position: " +
                                                          platform::describe(written.error()));
        }
    }

    // A window per placement, in the placements' order, with the tree it shows.
    struct Shown {
        std::unique_ptr<DesktopWindow> window;
        // Empty until the first `show`; kept while the window is closed.
        std::optional<platform::views::LaidOutView> tree;
        platform::views::ColorScheme scheme = platform::views::ColorScheme::light;
        // Set when the window reports its closing and cleared by `showAgain`. The window object
        // itself lives on in between.
        bool closed = false;
    };

    const OutputContext& context_;
    std::string displayName_;
    std::optional<std::filesystem::path> positionsFile_;
    WindowPositions positions_;
    std::vector<Shown> windows_;
};

}  // namespace

void WindowKind::declare(platform::CommandLineDeclaration& commandLine) const {
    // The defaults in the help are taken from a fresh `WindowOptions`, so changing them there
    // changes the help too.
    commandLine.options.insert(
        commandLine.options.end(),
        {
            {.name = "--window", .description = "each picture in a window on the desktop too"},
            {.name = "--anchor",
             .choices = namesOf(windowAnchorNames),
             .description = "the corner the windows are laid out from, side by side\n(default " +
                            std::string(name(WindowOptions{}.anchor)) + ")"},
            {.name = "--margin",
             .valueName = "N",
             .description = "points between the windows and from the screen's edges\n(default " +
                            std::to_string(WindowOptions{}.margin) + ")"},
        });
}

std::expected<bool, std::string> WindowKind::read(const platform::GivenOptions& given) {
    const bool asked = given.count("--window") > 0;
    if (asked && given.count("--once") > 0) {
        return std::unexpected("--once and --window do not go together");
    }
    // Refused rather than ignored: without a window these options would have no effect.
    for (const char* option : {"--anchor", "--margin"}) {
        if (given.count(option) > 0 && !asked) {
            return std::unexpected(std::string(option) + " goes with --window");
        }
    }
    if (const auto anchorName = given.last("--anchor")) {
        const auto anchor = windowAnchorNamed(*anchorName);
        if (!anchor) {
            return std::unexpected("--anchor is " + alternatives(namesOf(windowAnchorNames)));
        }
        options_.anchor = *anchor;
    }
    if (const auto marginText = given.last("--margin")) {
        int margin = -1;
        const std::string& value = *marginText;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), margin);
        // The whole text must be one number in range. "12px" stops before its end, an empty text
        // or "+5" is no number to `from_chars`, a number too large for an int gives an error, and
        // "-5" is read but is below 0.
        if (error != std::errc() || end != value.data() + value.size() || margin < 0 ||
            margin > maximumMargin) {
            return std::unexpected("--margin is points, from 0 to " +
                                   std::to_string(maximumMargin));
        }
        options_.margin = margin;
    }
    return asked;
}

std::expected<std::unique_ptr<Output>, OutputFailure> WindowKind::open(
    const OutputContext& context) const {
    auto module = DesktopWindowModule::load(context.windowModuleLocations);
    if (!module) {
        return std::unexpected(OutputFailure{
            EX_UNAVAILABLE, "cannot open a window: " + platform::describe(module.error())});
    }
    const auto directories = platform::UserDirectories::from(context.environment);
    std::optional<std::filesystem::path> positionsFile;
    WindowPositions positions;
    // Without a state directory the windows still open, with no saved positions.
    if (directories.stateHome) {
        positionsFile = windowPositionsFile(*directories.stateHome, context.program);
        positions = readWindowPositions(*positionsFile);
    }
    // Made on the heap before its windows are opened: their callbacks hold its address, which
    // stays the same when the pointer is returned.
    auto output = std::make_unique<WindowOutput>(
        context,
        platform::widgetText(*context.resources.bundle, context.widget.displayNameKey,
                             context.resources.languages),
        std::move(positionsFile), std::move(positions));
    if (auto opened = output->openWindows(*module, options_); !opened) {
        return std::unexpected(
            OutputFailure{EX_UNAVAILABLE, "cannot open a window: " + opened.error()});
    }
    return output;
}

// Where each window begins along the row, counted from the first: widths of 100, 200 and 100 with
// a margin of 10 give 0, 110 and 320. No widths give no offsets.
std::vector<int> windowOffsets(const std::vector<int>& widths, int margin) {
    std::vector<int> offsets;
    int along = 0;
    for (int width : widths) {
        offsets.push_back(along);
        along += width + margin;
    }
    return offsets;
}

std::string windowDescription(const platform::views::LaidOutView& tree) {
    std::string description;
    for (const std::string& text : platform::views::spokenTexts(tree)) {
        // The break goes between texts, not after the last: "A" and "B" give "A\nB", and a tree
        // without spoken texts gives an empty description.
        if (!description.empty()) description += '\n';
        description += text;
    }
    return description;
}

WindowShape windowShape(platform::views::ColorScheme scheme) {
    constexpr double cornerFraction = 0.11;
    // The radius comes from the small family's width whatever the window's own size, so that
    // windows of different families have equal corners: a small width of 100 would give 11. A
    // light scheme keeps no edge.
    WindowShape shape{
        .cornerRadius =
            cornerFraction * platform::displaySize(platform::WidgetFamily::systemSmall).width,
        .edge = std::nullopt,
    };
    // White at 13 %: seen against a dark wallpaper, not as a frame.
    if (scheme == platform::views::ColorScheme::dark) {
        shape.edge = platform::views::Color{.red = 1, .green = 1, .blue = 1, .opacity = 0.13};
    }
    return shape;
}

}  // namespace oru::service
