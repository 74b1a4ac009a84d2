#include "service/outputs/TextLineOutput.hpp"

#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "service/outputs/OptionChoices.hpp"
#include "service/outputs/WindowOutput.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sysexits.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace oru::service {
namespace {

// Where the lines go: standard output, or a file they are appended to.
class LineWriter {
public:
    enum class Outcome { written, closed, failed };

    // Standard output.
    LineWriter() = default;
    // The file at `path`, made (readable by its owner only) when missing.
    static std::expected<LineWriter, std::string> append(const std::filesystem::path& path) {
        platform::FileDescriptor file(
            ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
        if (!file) {
            return std::unexpected("cannot open \"" + path.string() +
                                   "\" for the text lines: " + std::strerror(errno));
        }
        LineWriter writer;
        writer.descriptor_ = file.get();
        writer.file_ = std::move(file);
        return writer;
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
    // The file appended to, when it is not standard output.
    platform::FileDescriptor file_;
};

class TextLineOutput final : public Output {
public:
    TextLineOutput(std::string program, platform::TextFormat format, LineWriter writer)
        : program_(std::move(program)), format_(format), writer_(std::move(writer)) {}

    // Writes the entry's line when it says something else than the last one written.
    Delivery show(const ShownEntry& entry) override {
        if (closed_) return Delivery::closed;
        // The summary says what the first offered family shows, in which the timeline was
        // asked for.
        const std::vector<WidgetFamily>& offered = entry.widget().families;
        const auto summary =
            entry.summary(offered.empty() ? WidgetFamily::systemSmall : offered.front());
        if (!summary) return Delivery::shown;
        // Only the waybar line has a long form: a plain line lays nothing out.
        const std::string tooltip =
            format_ == platform::TextFormat::waybar ? longForm(entry) : std::string();
        const std::string line = platform::textLine(format_, *summary, tooltip);
        if (line == lastLine_) return Delivery::shown;
        std::string problem;
        switch (writer_.write(line, problem)) {
            case LineWriter::Outcome::written: lastLine_ = line; return Delivery::shown;
            case LineWriter::Outcome::closed: closed_ = true; return Delivery::closed;
            case LineWriter::Outcome::failed:
                platform::reportProblem(program_, "cannot write the text line: " + problem);
                return Delivery::failed;
        }
        return Delivery::failed;
    }

private:
    std::string program_;
    platform::TextFormat format_;
    LineWriter writer_;
    // The line written last, and whether its reader has gone.
    std::string lastLine_;
    bool closed_ = false;
};

}  // namespace

void TextLineKind::declare(CLI::App& app) {
    app.add_option("--text", givenFormat_,
                   "a line for a bar at each change: a JSON object (waybar)\n"
                   "or the short text (plain)")
        ->type_name(choicesOf(platform::textFormatNames, Spelling::usage));
    app.add_option("--text-output", givenFile_, "append the lines to FILE, not to standard output")
        ->type_name("FILE");
}

std::expected<bool, std::string> TextLineKind::read(const CLI::App& app) {
    const bool asked = app.count("--text") > 0;
    if (asked) {
        const auto format = platform::textFormatNamed(givenFormat_);
        if (!format) {
            return std::unexpected("--text is " +
                                   choicesOf(platform::textFormatNames, Spelling::message));
        }
        options_.format = *format;
    }
    if (app.count("--text-output") > 0) {
        if (!asked) return std::unexpected("--text-output goes with --text");
        if (givenFile_.empty()) return std::unexpected("--text-output names a file");
        options_.file = std::filesystem::path(givenFile_);
    }
    return asked;
}

std::expected<std::unique_ptr<Output>, OutputFailure> TextLineKind::open(
    const OutputContext& context) const {
    if (!context.widget.textSummary) {
        return std::unexpected(OutputFailure{EX_USAGE, "--text: this widget offers no text form"});
    }
    if (!options_.file) {
        return std::make_unique<TextLineOutput>(context.program, options_.format, LineWriter());
    }
    auto opened = LineWriter::append(*options_.file);
    if (!opened) return std::unexpected(OutputFailure{EX_CANTCREAT, opened.error()});
    return std::make_unique<TextLineOutput>(context.program, options_.format, std::move(*opened));
}

std::string longForm(const ShownEntry& entry) {
    const std::vector<WidgetFamily>& offered = entry.widget().families;
    const bool medium =
        offered.empty() || std::ranges::find(offered, WidgetFamily::systemMedium) != offered.end();
    return windowDescription(entry.laidOut(medium ? WidgetFamily::systemMedium : offered.back(),
                                           platform::views::ColorScheme::light));
}

}  // namespace oru::service
