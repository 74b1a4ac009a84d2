/*
 * Reads the --notify options and opens an output that turns an entry's alerts into desktop
 * notifications. Each shown entry supplies a gauge; evaluate() calls it with the current time,
 * merges the result into the remembered levels, stores them, and deliver() sends what is still
 * owed. The server's answer comes back through sent(), which marks the level as told and delivers
 * again. The wall clock timer and the server observer enter the same path without a new entry,
 * working on the kept gauge, the latest alerts and the memory.
 */
#include "service/outputs/NotificationOutput.hpp"

#include "platform/foundation/Error.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/foundation/WallClockTimer.hpp"
#include "service/outputs/AlertMemory.hpp"
#include "service/outputs/DesktopNotifications.hpp"
#include "service/outputs/OutputDirectoryLock.hpp"

#include <poll.h>
#include <sysexits.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace oru::service {
namespace {

using platform::Seconds;

constexpr const char* memoryFileName = "alerts.json";
// A memory file larger than this is no memory this output wrote.
constexpr std::size_t largestMemoryFile = 4 * 1024 * 1024;
constexpr std::size_t mostThresholds = 10;
// One week, 10080 minutes.
constexpr int longestStaleMinutes = 7 * 24 * 60;
// How long an ending service waits for the server's answers.
constexpr std::chrono::milliseconds finishLimit{3000};

// A number written whole, as from_chars reads it; none for anything else.
std::optional<double> numberIn(std::string_view text) {
    // from_chars also reads "inf" and "nan", which the isfinite test refuses. Text left over, as
    // in "5x", fails the comparison of end, and empty text is an error of its own.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Gives at least one part, and keeps empty ones: "20,,5" becomes "20", "" and "5", so a caller
// sees the gap and can refuse it. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        // For the last part `end` is npos, and substr cuts the oversized count down to the rest of
        // the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The callbacks handed to the watch, the server observer and each send capture `this`, so the
// object must stay where it was made for as long as they can be called.
class NotificationOutput final : public Output {
public:
    NotificationOutput(const OutputContext& context, NotificationOptions options,
                       std::optional<std::filesystem::path> memoryFile, AlertMemory memory,
                       std::optional<platform::WallClockTimer> timer,
                       std::optional<OutputDirectoryLock> lock,
                       std::unique_ptr<DesktopNotifications> notifications)
        : context_(context),
          options_(std::move(options)),
          memoryFile_(std::move(memoryFile)),
          memory_(std::move(memory)),
          timer_(std::move(timer)),
          lock_(std::move(lock)),
          notifications_(std::move(notifications)) {
        // The data's age reaches its level with the clock alone, on the wall clock.
        if (timer_ && context_.watch) {
            context_.watch(timer_->fileDescriptor(), POLLIN, [this](short) {
                timer_->take();
                // Until the first show() there is no gauge to ask, so an early wake is only taken
                // from the timer.
                if (gauge_) evaluate();
                return true;
            });
        }
        if (notifications_) notifications_->observeServer([this] { deliver(); });
    }

    // Keeps the gauge itself and not just its result, so that the timer can ask it again at a
    // later time. The entry counts as shown whether or not a notification could be sent.
    Delivery show(const ShownEntry& entry) override {
        gauge_ = entry.alerts();
        evaluate();
        return Delivery::shown;
    }

    // What is on its way is waited for a little, so that a service that ends (after one entry,
    // say) has its notifications delivered, and remembered as told.
    void stop() override {
        if (notifications_) notifications_->finish(finishLimit);
    }

private:
    // Takes in the gauges as they stand now, remembers them, and sends what is owed.
    void evaluate() {
        const platform::Date now = context_.clock.now();
        auto alerts = gauge_(platform::AlertRequest{
            .now = now,
            .shareThresholds = options_.shareThresholds,
            .balanceThresholds = options_.balanceThresholds,
            .staleAfter = options_.staleAfter,
        });
        // Without alerts the memory, the latest alerts and the timer all stay as they were.
        if (!alerts) return;
        if (timer_) {
            // Sets the next wake to the moment the alerts name. A timer that cannot be set is
            // reported, and this evaluation still goes on.
            if (auto set = timer_->wakeAt(alerts->refreshAt); !set) {
                platform::reportProblem(context_.program, platform::describe(set.error()));
            }
        }
        // The order matters from here: takeIn reads the alerts before they are moved into latest_,
        // and remember() must have updated memory_ before deliver() looks there for what is owed.
        AlertMemory taken = takeIn(memory_, *alerts, now, options_.announceRenewals);
        latest_ = std::move(*alerts);
        remember(std::move(taken));
        deliver();
    }

    // Sends each owed notification that is not already on its way.
    void deliver() {
        // Without a connection the levels are still taken in and remembered, so whatever is owed
        // stays marked as owed.
        if (!notifications_) return;
        for (const platform::AlertGauge& gauge : latest_.gauges) {
            // A gauge is sent only if the memory knows its key, still owes it, and no earlier send
            // of that key awaits its answer. The last test stops a second copy when the same entry
            // is shown again meanwhile.
            const auto remembered = memory_.find(gauge.key);
            if (remembered == memory_.end() || !remembered->second.owed ||
                sending_.contains(gauge.key)) {
                continue;
            }
            // Marked before the send: sent() erases the key, so an answer arriving during the call
            // would otherwise leave the key marked for good and the quota silent.
            sending_.insert(gauge.key);
            // `replaces` carries the id kept from this key's previous notification, so that the
            // new one takes its place on the screen.
            const DesktopNotification notification{
                .summary = gauge.summary,
                .body = gauge.body,
                .critical = gauge.urgency == platform::AlertUrgency::critical,
                .replaces = remembered->second.notification,
                .url = latest_.url};
            // The key and level are copied into the callback because another evaluate() may
            // replace latest_ before the answer comes. The level records what this notification
            // actually told.
            notifications_->send(notification,
                                 [this, key = gauge.key, level = gauge.level](
                                     std::optional<std::uint32_t> id) { sent(key, level, id); });
        }
    }

    // Handles the answer to one send. Without an id the entry stays owed and, its key no longer in
    // sending_, is tried again by the next deliver().
    void sent(const std::string& key, int level, std::optional<std::uint32_t> id) {
        sending_.erase(key);
        if (!id) {
            // Reported once for each stretch of failures: the flag is cleared as soon as a
            // notification is accepted.
            if (!toldNoServer_) {
                platform::reportProblem(context_.program,
                                        "no notification server took a notification; it is sent "
                                        "when one comes");
                toldNoServer_ = true;
            }
            return;
        }
        toldNoServer_ = false;
        // Changes a copy, because remember() compares its argument with memory_ to decide whether
        // anything must be written.
        AlertMemory delivered = memory_;
        const auto remembered = delivered.find(key);
        // The key may have left the memory while the notification was on its way; then there is
        // nothing to mark.
        if (remembered == delivered.end()) return;
        remembered->second.notification = *id;
        // The debt is settled only if the level has not moved. If level 1 was sent and the memory
        // has since reached level 2, the new id is kept but the entry stays owed, and the
        // deliver() below sends level 2 in place of the first.
        if (remembered->second.level == level) remembered->second.owed = false;
        remember(std::move(delivered));
        // What fell deeper while this one was on its way.
        deliver();
    }

    // Keeps `memory`, writing it to its file when it changed.
    void remember(AlertMemory memory) {
        // Publishing the same state again ends here, without touching the disk.
        if (memory == memory_) return;
        // Updated before the write, so a failed write does not make this process repeat itself;
        // the next change tries the file again. The failure is reported once in the output's life.
        memory_ = std::move(memory);
        if (!memoryFile_) return;
        if (auto written =
                context_.fileManager.writeAtomically(encodeAlertMemory(memory_), *memoryFile_);
            !written && !toldUnwritable_) {
            platform::reportProblem(context_.program, platform::describe(written.error()));
            toldUnwritable_ = true;
        }
    }

    // Held by reference: the context must outlive the output.
    const OutputContext& context_;
    NotificationOptions options_;
    // None when the folder's lock is not held; the memory then lasts only as long as this object.
    std::optional<std::filesystem::path> memoryFile_;
    AlertMemory memory_;
    std::optional<platform::WallClockTimer> timer_;
    // Not used by any method, but held for its lifetime: letting go of it would allow another
    // service to notify from the same memory.
    std::optional<OutputDirectoryLock> lock_;
    ShownEntry::Gauge gauge_;
    // The result of the last evaluation, from which deliver() takes texts and levels when a
    // server's answer or arrival calls it.
    platform::WidgetAlerts latest_;
    // Keys of notifications sent but not yet answered.
    std::set<std::string> sending_;
    bool toldNoServer_ = false;
    bool toldUnwritable_ = false;
    // Last, so that it goes first: no answer of the server comes to a half-destroyed output.
    std::unique_ptr<DesktopNotifications> notifications_;
};

// The memory in `file`; an empty one, said so, when the file is not a memory this output
// wrote.
AlertMemory recall(const OutputContext& context, const std::filesystem::path& file) {
    auto bytes = context.fileManager.contentsOfFile(file, largestMemoryFile);
    if (!bytes) {
        // A missing file is the ordinary first start and passes silently. symlink_status does not
        // follow links, so a dangling link counts as present and is reported.
        if (std::filesystem::exists(std::filesystem::symlink_status(file))) {
            platform::reportProblem(context.program,
                                    platform::describe(bytes.error()) + "; it is replaced");
        }
        return {};
    }
    auto memory = decodeAlertMemory(*bytes);
    if (!memory) {
        platform::reportProblem(context.program, file.string() +
                                                     " holds no notifications' memory; it is "
                                                     "replaced, and crossings are told anew");
        return {};
    }
    return std::move(*memory);
}

}  // namespace

// The defaults and ranges in these texts are written by hand; they must be kept in step with
// NotificationOptions and the checks in read().
void NotificationKind::declare(platform::CommandLineDeclaration& commandLine) const {
    commandLine.options.insert(
        commandLine.options.end(),
        {
            {.name = "--notify", .description = "desktop notifications before a quota runs out"},
            {.name = "--notify-at",
             .valueName = "PERCENT,...",
             .description = "the shares left that warn, from 1 to 99 (default 20,5)"},
            {.name = "--notify-reset",
             .description = "a notification when a quota that warned is renewed"},
            {.name = "--notify-stale",
             .valueName = "MINUTES",
             .description = "how long data may stay out of date before a notification\n"
                            "(default 30; 0: never)"},
            {.name = "--notify-balance",
             .valueName = "UNIT=AMOUNT",
             .description = "a balance in UNIT warns at or below AMOUNT, repeatable",
             .repeatable = true},
        });
}

// Returns whether notifications were asked for, or a message on wrong use. The other options are
// refused without --notify, so past the first loop they can only be present when it is.
std::expected<bool, std::string> NotificationKind::read(const platform::GivenOptions& given) {
    const bool asked = given.count("--notify") > 0;
    for (const char* option :
         {"--notify-at", "--notify-reset", "--notify-stale", "--notify-balance"}) {
        if (given.count(option) > 0 && !asked) {
            return std::unexpected(std::string(option) + " goes with --notify");
        }
    }
    // Only the last --notify-at counts; lists are not merged.
    if (const auto list = given.last("--notify-at")) {
        std::vector<double> thresholds;
        for (const std::string_view part : split(*list, ',')) {
            const auto value = numberIn(part);
            if (!value || *value < 1 || *value > 99) {
                return std::unexpected("--notify-at is shares left from 1 to 99, such as 20,5");
            }
            thresholds.push_back(*value);
        }
        // unique removes only neighbours, so the sort must come first; it also gives the
        // highest-first order the options promise. "5,20,5" becomes 20,5,5 and then 20,5. The
        // limit below counts what is left after this.
        std::ranges::sort(thresholds, std::greater<>());
        const auto repeated = std::ranges::unique(thresholds);
        thresholds.erase(repeated.begin(), repeated.end());
        if (thresholds.size() > mostThresholds) {
            return std::unexpected("--notify-at takes at most " + std::to_string(mostThresholds) +
                                   " shares");
        }
        options_.shareThresholds = std::move(thresholds);
    }
    options_.announceRenewals = given.count("--notify-reset") > 0;
    if (const auto text = given.last("--notify-stale")) {
        int minutes = -1;
        // Reading into an int leaves the rest of "1.5" unread, which is refused like any other
        // trailing text.
        const auto [end, error] =
            std::from_chars(text->data(), text->data() + text->size(), minutes);
        if (error != std::errc() || end != text->data() + text->size() || minutes < 0 ||
            minutes > longestStaleMinutes) {
            return std::unexpected("--notify-stale is whole minutes, from 0 to " +
                                   std::to_string(longestStaleMinutes));
        }
        // "30" becomes 1800 seconds; "0" becomes none, which switches the announcement off.
        options_.staleAfter = minutes == 0 ? std::nullopt : std::optional(Seconds{minutes * 60.0});
    }
    for (const std::string& balance : given.all("--notify-balance")) {
        const auto parts = split(balance, '=');
        // "usd=5" splits into two parts; "usd" gives one and "usd=5=6" three, and both are
        // refused.
        const auto amount = parts.size() == 2 ? numberIn(parts[1]) : std::nullopt;
        // A unit is 1 to 16 ASCII letters or underscores. An amount of zero is allowed.
        const bool unitIsWord =
            parts.size() == 2 && !parts[0].empty() && parts[0].size() <= 16 &&
            std::ranges::all_of(parts[0], [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            });
        if (!unitIsWord || !amount || *amount < 0) {
            return std::unexpected("--notify-balance is UNIT=AMOUNT, such as usd=5");
        }
        // The unit is copied, since the part is only a view into the option's text.
        options_.balanceThresholds.emplace_back(std::string(parts[0]), *amount);
    }
    return asked;
}

// Only a widget without alerts or a failing timer stops the service from opening. Trouble with the
// folder, the lock or the session bus is reported, and the output opens with less.
std::expected<std::unique_ptr<Output>, OutputFailure> NotificationKind::open(
    const OutputContext& context) const {
    if (!context.widget.alerts) {
        return std::unexpected(OutputFailure{EX_USAGE, "--notify: this widget warns of nothing"});
    }
    auto timer = wallClockTimerFor(context);
    if (!timer) return std::unexpected(timer.error());

    // Where the levels announced are kept, and the lock that makes this the only service that
    // notifies. Without them the service notifies still, and forgets at its end.
    const auto directories = platform::UserDirectories::from(context.environment);
    std::optional<std::filesystem::path> memoryFile;
    AlertMemory memory;
    std::optional<OutputDirectoryLock> lock;
    if (directories.stateHome) {
        const auto folder = *directories.stateHome / context.program / "notifications";
        if (auto created = context.fileManager.createDirectory(folder, true); !created) {
            platform::reportProblem(context.program, platform::describe(created.error()));
        } else if (auto held = OutputDirectoryLock::acquire(folder, context.program); !held) {
            if (const auto* inUse = std::get_if<OutputDirectoryInUse>(&held.error())) {
                platform::reportProblem(
                    context.program,
                    "another service sends the notifications" +
                        (inUse->holder ? " (process " + std::to_string(*inUse->holder) + ")"
                                       : std::string()) +
                        "; this one sends none");
                // Opened with no timer, file, lock or connection, so this service runs on while
                // deliver() returns at once.
                return std::make_unique<NotificationOutput>(context, options_, std::nullopt,
                                                            AlertMemory{}, std::nullopt,
                                                            std::nullopt, nullptr);
            }
            platform::reportProblem(context.program,
                                    platform::describe(std::get<platform::Error>(held.error())));
        } else {
            // The memory is read only once the lock is held, so no other service holding it can be
            // writing the file. If the folder or lock fails, memoryFile stays empty and nothing is
            // written.
            lock = std::move(*held);
            memoryFile = folder / memoryFileName;
            memory = recall(context, *memoryFile);
        }
    }

    // Connected after the lock is settled, so a service that found it in use never gets here.
    auto notifications = connectDesktopNotifications(
        context.sessionBusModuleLocations,
        NotificationSender{.appName = std::string(desktopApplicationName),
                           .icon = std::string(desktopApplicationId),
                           .desktopEntry = std::string(desktopApplicationId)});
    if (!notifications) {
        platform::reportProblem(context.program, "notifications are off: " + notifications.error());
    }
    return std::make_unique<NotificationOutput>(
        context, options_, std::move(memoryFile), std::move(memory), std::move(*timer),
        std::move(lock), notifications ? std::move(*notifications) : nullptr);
}

}  // namespace oru::service
