/*
 * Shows the widget's summary as an item in the desktop's tray. `open` refuses a widget without a
 * text summary, makes the wall-clock timer and connects to the tray; when the connection fails, an
 * output that ignores its entries takes the item's place. An entry shown leaves behind a function
 * that summarises it for a given time. `say` calls that function with the present time, sets the
 * timer for when the words change next and hands the tray the new state; the timer then calls
 * `say` again, so the words follow the clock without a new entry.
 */
#include "service/outputs/TrayOutput.hpp"

#include "platform/foundation/Error.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/widgetkit/WidgetIcon.hpp"
#include "service/outputs/DesktopTray.hpp"

#include <poll.h>
#include <sysexits.h>

#include <algorithm>

namespace oru::service {
namespace {

// The item's id among the tray's.
constexpr std::string_view trayId = "oru-quota-widget";

// What the item shows of `summary`.
TrayItemState trayState(const platform::WidgetSummary& summary) {
    // Without details the short text serves as both title and tooltip.
    TrayItemState state{
        .title = summary.details.empty() ? summary.text : summary.details.front(),
        .tooltip = summary.text,
        .icons = platform::summaryIcons(summary),
        .needsAttention = std::ranges::find(summary.classes, "low") != summary.classes.end(),
        .menuItems = summary.items,
        .openAction = summary.openAction,
        .quitAction = summary.quitAction,
        .url = summary.url,
    };
    // The tooltip: the short text, then the long form's lines after the widget's name.
    for (std::size_t line = 1; line < summary.details.size(); ++line) {
        // Starts at 1 because the first detail is already the title: with the text "T" and the
        // details "A", "B" and "C", the title is "A" and the tooltip "T\nB\nC".
        state.tooltip += "\n" + summary.details[line];
    }
    return state;
}

class TrayOutput final : public Output {
public:
    TrayOutput(const OutputContext& context, std::optional<platform::WallClockTimer> timer,
               std::unique_ptr<DesktopTray> tray)
        : context_(context), timer_(std::move(timer)), tray_(std::move(tray)) {
        if (timer_ && context_.watch) {
            context_.watch(timer_->fileDescriptor(), POLLIN, [this](short) {
                timer_->take();
                // Empty until the first `show`: before that there is no entry to ask.
                if (summarize_) say();
                // True keeps the watch, which the next wake needs.
                return true;
            });
        }
        tray_->observeQuit([this] { context_.end(); });
        tray_->observeHost([this](bool hosted) {
            if (!hosted) {
                platform::reportProblem(context_.program,
                                        "no tray on the desktop (no StatusNotifierWatcher on the "
                                        "session bus): the icon shows when one comes");
            }
        });
    }

    Delivery show(const ShownEntry& entry) override {
        const std::vector<WidgetFamily>& offered = entry.widget().families;
        // Kept, not just called once: the timer's callback asks the same function again at a later
        // time.
        summarize_ = entry.summary(offered.empty() ? WidgetFamily::systemSmall : offered.front());
        say();
        return Delivery::shown;
    }

private:
    void say() {
        const auto summary = summarize_(platform::SummaryRequest{.now = context_.clock.now()});
        // The item then keeps the state it had, and the timer is not set anew.
        if (!summary) return;
        if (timer_) {
            // A timer that cannot be set costs only the later updates: the present words still go
            // to the tray below.
            if (auto set = timer_->wakeAt(summary->refreshAt); !set) {
                platform::reportProblem(context_.program, platform::describe(set.error()));
            }
        }
        tray_->show(trayState(*summary));
    }

    const OutputContext& context_;
    std::optional<platform::WallClockTimer> timer_;
    ShownEntry::Summarize summarize_;
    // Last, so that it goes first: nothing it calls back reaches a half-destroyed output.
    std::unique_ptr<DesktopTray> tray_;
};

// A service asked for a tray it cannot have goes on without it.
class NoTray final : public Output {
public:
    Delivery show(const ShownEntry&) override { return Delivery::shown; }
};

}  // namespace

void TrayKind::declare(platform::CommandLineDeclaration& commandLine) const {
    commandLine.options.push_back(
        {.name = "--tray", .description = "an icon in the desktop's tray, with its menu"});
}

std::expected<bool, std::string> TrayKind::read(const platform::GivenOptions& given) {
    return given.count("--tray") > 0;
}

std::expected<std::unique_ptr<Output>, OutputFailure> TrayKind::open(
    const OutputContext& context) const {
    if (!context.widget.textSummary) {
        return std::unexpected(OutputFailure{EX_USAGE, "--tray: this widget offers no text form"});
    }
    auto timer = wallClockTimerFor(context);
    if (!timer) return std::unexpected(timer.error());
    auto tray = connectDesktopTray(
        context.sessionBusModuleLocations,
        TrayIdentity{.id = std::string(trayId), .iconName = std::string(desktopApplicationId)});
    if (!tray) {
        platform::reportProblem(context.program, "the tray's icon is off: " + tray.error());
        return std::make_unique<NoTray>();
    }
    return std::make_unique<TrayOutput>(context, std::move(*timer), std::move(*tray));
}

}  // namespace oru::service
