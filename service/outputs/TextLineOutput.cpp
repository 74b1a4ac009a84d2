#include "service/outputs/TextLineOutput.hpp"

#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/foundation/WallClockTimer.hpp"
#include "service/outputs/OptionChoices.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sysexits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace oru::service {
namespace {

// Where the lines go: standard output, or a file they are appended to.
struct LineTarget {
    int descriptor = STDOUT_FILENO;
    // The file appended to, when it is not standard output.
    platform::FileDescriptor file;

    // The file at `path`, made (readable by its owner only) when missing. A link is followed
    // only when it is the user's own: another user's link, planted where a shared folder lets
    // anyone make names, would send the lines wherever it points. A FIFO is opened without
    // waiting for a reader, which it must have.
    static std::expected<LineTarget, std::string> append(const std::filesystem::path& path) {
        const auto refused = [&](const std::string& why) {
            return std::unexpected("cannot open \"" + path.string() +
                                   "\" for the text lines: " + why);
        };
        constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        platform::FileDescriptor file(::open(path.c_str(), flags | O_NOFOLLOW, 0600));
        if (!file && errno == ELOOP) {
            struct stat link {};
            if (::lstat(path.c_str(), &link) != 0) return refused(std::strerror(errno));
            if (link.st_uid != ::geteuid()) return refused("it is another user's link");
            file = platform::FileDescriptor(::open(path.c_str(), flags, 0600));
        }
        if (!file && errno == ENXIO) return refused("it is a FIFO that nobody reads");
        if (!file) return refused(std::strerror(errno));
        const int descriptor = file.get();
        return LineTarget{.descriptor = descriptor, .file = std::move(file)};
    }
};

// Whether the descriptor leads to a reader at the other end of a pipe or a socket, such as a
// bar, which may stop reading, or go away.
bool leadsToAReader(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 &&
           (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

class TextLineOutput final : public Output {
public:
    TextLineOutput(const OutputContext& context, const TextLineOptions& options, LineTarget target,
                   std::optional<platform::WallClockTimer> refresh)
        : context_(context),
          options_(options),
          target_(std::move(target)),
          refreshTimer_(std::move(refresh)) {
        // Words that change with the clock (a countdown, the data's age) are said again when
        // they change, on the wall clock: on time after the machine slept.
        if (refreshTimer_ && context_.watch) {
            context_.watch(refreshTimer_->fileDescriptor(), POLLIN, [this](short) {
                refreshTimer_->take();
                if (summarize_ && !closed_) say();
                return true;
            });
        }
        // A reader that stops reading must not stop the service: its lines wait, the newest
        // alone, until it reads again. A reader that goes away ends the service at once.
        if (!context_.watch || !leadsToAReader(target_.descriptor)) return;
        const int flags = ::fcntl(target_.descriptor, F_GETFL);
        if (flags < 0 || ::fcntl(target_.descriptor, F_SETFL, flags | O_NONBLOCK) != 0) return;
        waitsForReader_ = true;
        context_.watch(target_.descriptor, POLLERR | POLLHUP, [this](short) {
            readerGone();
            return false;
        });
    }

    // Writes the entry's line when it says something else than the last one written.
    Delivery show(const ShownEntry& entry) override {
        if (closed_) return Delivery::closed;
        // The summary says what the first offered family shows, in which the timeline was
        // asked for.
        const std::vector<WidgetFamily>& offered = entry.widget().families;
        summarize_ = entry.summary(offered.empty() ? WidgetFamily::systemSmall : offered.front());
        return say();
    }

private:
    // Writes the line of the entry shown as it reads now, and sets the timer for when its
    // words change next.
    Delivery say() {
        const auto summary = summarize_(platform::SummaryRequest{
            .now = context_.clock.now(),
            .item = options_.report,
            .figure = options_.figure,
            .moment = options_.reset,
        });
        if (!summary) return Delivery::shown;
        if (refreshTimer_) {
            if (auto set = refreshTimer_->wakeAt(summary->refreshAt); !set) {
                platform::reportProblem(context_.program, platform::describe(set.error()));
            }
        }
        std::string line = platform::textLine(options_.format, *summary) + '\n';
        if (line == (next_ ? *next_ : pending_.empty() ? lastLine_ : pending_)) {
            return Delivery::shown;
        }
        // A line begun is finished first; of those not begun, only the newest is kept.
        if (written_ > 0) {
            next_ = std::move(line);
        } else {
            pending_ = std::move(line);
        }
        return flush();
    }

    // Writes what waits, as far as the reader takes it.
    Delivery flush() {
        while (!pending_.empty()) {
            const auto outcome = waitsForReader_ ? writeWithoutWaiting() : writeWhole();
            if (outcome == Written::later) {
                if (!waitingToWrite_) {
                    waitingToWrite_ = true;
                    context_.watch(target_.descriptor, POLLOUT, [this](short) {
                        const bool more = flush() == Delivery::shown && !pending_.empty();
                        waitingToWrite_ = more;
                        return more;
                    });
                }
                return Delivery::shown;
            }
            if (outcome == Written::closed) {
                readerGone();
                return Delivery::closed;
            }
            if (outcome == Written::failed) {
                // Written again whole at the next attempt.
                pending_.clear();
                next_.reset();
                written_ = 0;
                return Delivery::failed;
            }
            lastLine_ = std::exchange(pending_, next_.value_or(std::string()));
            next_.reset();
            written_ = 0;
        }
        return Delivery::shown;
    }

    enum class Written { whole, later, closed, failed };

    // A reader's pipe or socket, never waited on: as much of the line as it takes now.
    Written writeWithoutWaiting() {
        while (written_ < pending_.size()) {
            const ssize_t count =
                ::write(target_.descriptor, pending_.data() + written_, pending_.size() - written_);
            if (count >= 0) {
                written_ += static_cast<std::size_t>(count);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return Written::later;
            } else if (errno != EINTR) {
                return failure();
            }
        }
        return Written::whole;
    }

    // A file or a terminal: the whole line, or, when it cannot be written whole, none of it: a
    // file is cut back to where the line began, so that its reader never finds half a line.
    Written writeWhole() {
        struct stat before {};
        const bool regular = ::fstat(target_.descriptor, &before) == 0 && S_ISREG(before.st_mode);
        std::size_t done = 0;
        while (done < pending_.size()) {
            const ssize_t count =
                ::write(target_.descriptor, pending_.data() + done, pending_.size() - done);
            if (count >= 0) {
                done += static_cast<std::size_t>(count);
                continue;
            }
            if (errno == EINTR) continue;
            // An output shared with a reader that set it non-blocking: wait until it takes more.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{.fd = target_.descriptor, .events = POLLOUT, .revents = 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            }
            const Written failed = failure();
            if (regular && done > 0) {
                const int cause = errno;
                if (::ftruncate(target_.descriptor, before.st_size) != 0) {
                    platform::reportProblem(context_.program,
                                            "cannot remove the part of a line written: " +
                                                std::string(std::strerror(errno)));
                }
                errno = cause;
            }
            return failed;
        }
        return Written::whole;
    }

    // What a failed write means: the reader went away (SIGPIPE is ignored) or there never was
    // an output, or a failure said on standard error.
    Written failure() const {
        if (errno == EPIPE || errno == EBADF) return Written::closed;
        platform::reportProblem(context_.program,
                                "cannot write the text line: " + std::string(std::strerror(errno)));
        return Written::failed;
    }

    void readerGone() {
        if (closed_) return;
        closed_ = true;
        if (context_.end) context_.end();
    }

    const OutputContext& context_;
    TextLineOptions options_;
    LineTarget target_;
    std::optional<platform::WallClockTimer> refreshTimer_;
    // What the entry shown says, asked again as the clock moves on.
    ShownEntry::Summarize summarize_;
    // Whether the lines go to a reader that is never waited on.
    bool waitsForReader_ = false;
    bool waitingToWrite_ = false;
    // The line written last; the line being written, and how much of it is; the newest line
    // after it.
    std::string lastLine_;
    std::string pending_;
    std::size_t written_ = 0;
    std::optional<std::string> next_;
    bool closed_ = false;
};

}  // namespace

void TextLineKind::declare(platform::CommandLineDeclaration& commandLine) const {
    commandLine.options.insert(
        commandLine.options.end(),
        {
            {.name = "--text",
             .choices = namesOf(platform::textFormatNames),
             .description = "a line for a bar at each change: a JSON object (waybar),\n"
                            "the short text in polybar's tags or in Pango markup\n"
                            "(i3blocks), as it is (plain, for scripts), or everything\n"
                            "as plain texts in a JSON object (json, for a panel's\n"
                            "indicator)"},
            {.name = "--text-output",
             .valueName = "FILE",
             .path = platform::ValuePath::file,
             .description = "append the lines to FILE, not to standard output"},
            {.name = "--report",
             .valueName = "ID",
             .description = "the line of the account whose report has this id\n"
                            "(default: the limit that runs out first among those shown)"},
            {.name = "--figure",
             .choices = namesOf(platform::summaryFigureNames),
             .description = "the share a figure shows (default remaining)"},
            {.name = "--reset",
             .choices = namesOf(platform::summaryMomentNames),
             .description = "the reset in the text too, as a clock time, a countdown\n"
                            "or both (default: in the tooltip alone, as a clock time)"},
        });
}

namespace {

// The value of a named option that goes with --text, if given.
template <class Value, std::size_t count>
std::expected<std::optional<Value>, std::string> namedValue(
    const platform::GivenOptions& given, bool asked, const char* option,
    const platform::ValueName<Value> (&table)[count]) {
    const auto text = given.last(option);
    if (!text) return std::nullopt;
    if (!asked) return std::unexpected(std::string(option) + " goes with --text");
    const auto value = platform::valueNamed(table, *text);
    if (!value) return std::unexpected(std::string(option) + " is " + alternatives(namesOf(table)));
    return value;
}

}  // namespace

std::expected<bool, std::string> TextLineKind::read(const platform::GivenOptions& given) {
    const auto formatName = given.last("--text");
    const bool asked = formatName.has_value();
    if (asked) {
        const auto format = platform::textFormatNamed(*formatName);
        if (!format) {
            return std::unexpected("--text is " + alternatives(namesOf(platform::textFormatNames)));
        }
        options_.format = *format;
    }
    if (const auto file = given.last("--text-output")) {
        if (!asked) return std::unexpected("--text-output goes with --text");
        if (file->empty()) return std::unexpected("--text-output names a file");
        options_.file = std::filesystem::path(*file);
    }
    if (const auto report = given.last("--report")) {
        if (!asked) return std::unexpected("--report goes with --text");
        if (report->empty()) return std::unexpected("--report names a report's id");
        options_.report = *report;
    }
    const auto figure = namedValue(given, asked, "--figure", platform::summaryFigureNames);
    if (!figure) return std::unexpected(figure.error());
    if (*figure) options_.figure = **figure;
    const auto reset = namedValue(given, asked, "--reset", platform::summaryMomentNames);
    if (!reset) return std::unexpected(reset.error());
    options_.reset = *reset;
    return asked;
}

std::expected<std::unique_ptr<Output>, OutputFailure> TextLineKind::open(
    const OutputContext& context) const {
    if (!context.widget.textSummary) {
        return std::unexpected(OutputFailure{EX_USAGE, "--text: this widget offers no text form"});
    }
    auto refresh = wallClockTimerFor(context);
    if (!refresh) return std::unexpected(refresh.error());
    LineTarget target;
    if (options_.file) {
        auto opened = LineTarget::append(*options_.file);
        if (!opened) return std::unexpected(OutputFailure{EX_CANTCREAT, opened.error()});
        target = std::move(*opened);
    }
    return std::make_unique<TextLineOutput>(context, options_, std::move(target),
                                            std::move(*refresh));
}

}  // namespace oru::service
