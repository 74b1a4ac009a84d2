/*
 * Draws the placements into a directory as PNG files, and SVG files on request, and handles the
 * options that say where and how. `read` checks the options and stores them in the kind, so it has
 * to run before `open`, which picks the directory, makes it, locks it and hands both to a new
 * output. That output then draws every placement again at each `show`, from the tree the entry has
 * laid out. Problems in opening go back to the caller as an exit status with a reason, while
 * problems in drawing are reported and make the delivery fail.
 */
#include "service/outputs/PictureOutput.hpp"

#include "platform/foundation/Error.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "service/outputs/OutputDirectoryLock.hpp"

#include <sysexits.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>
#include <variant>

namespace oru::service {
namespace {

// Has its own copy of the options, so it does not depend on the kind that opened it, but refers to
// the context, which must outlive it. It owns the directory's lock as a member, which ties the
// lock to the output's lifetime.
class PictureOutput final : public Output {
public:
    PictureOutput(const OutputContext& context, const PictureOptions& options,
                  std::filesystem::path directory, OutputDirectoryLock lock)
        : context_(context),
          options_(options),
          directory_(std::move(directory)),
          lock_(std::move(lock)) {}

    // The pictures' paths, on standard output when no other output writes there.
    void begin() override {
        if (!context_.standardOutputFree) return;
        for (const Placement& placement : context_.placements) {
            const auto base = directory_ / fileBaseName(placement);
            std::printf("%s.png\n", base.c_str());
            if (options_.svg) std::printf("%s.svg\n", base.c_str());
        }
        // Standard output is buffered in full when it is a pipe or a file, so without the flush a
        // reader might not see the paths until the service ends.
        std::fflush(stdout);
    }

    Delivery show(const ShownEntry& entry) override {
        // With no placements there is nothing to fail at. Returning here also keeps the directory
        // from being made again for no picture.
        if (context_.placements.empty()) return Delivery::shown;
        // The directory is made again when it went away while the service ran.
        if (auto created = context_.fileManager.createDirectory(directory_, true); !created) {
            platform::reportProblem(context_.program, platform::describe(created.error()));
            return Delivery::failed;
        }
        bool written = true;
        for (const Placement& placement : context_.placements) {
            // `write` stands before `&&` so that it runs for every placement. The other way round,
            // the first failure would skip all the pictures after it.
            written = write(placement, entry.laidOut(placement)) && written;
        }
        return written ? Delivery::shown : Delivery::failed;
    }

private:
    // A picture is replaced in one step but not synced to the disk (see `views::renderPng`):
    // one lost in a crash of the system is drawn again at the next start.
    bool write(const Placement& placement, const platform::views::LaidOutView& tree) const {
        const auto base = directory_ / fileBaseName(placement);
        auto drawn = context_.drawing->writePng(tree, options_.scale, base.string() + ".png");
        // The SVG file is tried only once the PNG file is written, so `drawn` holds the first
        // error of the two. When only the SVG fails, the new PNG stays in place and the placement
        // still counts as failed.
        if (drawn && options_.svg) drawn = context_.drawing->writeSvg(tree, base.string() + ".svg");
        if (!drawn) {
            platform::reportProblem(context_.program, "cannot draw " + fileBaseName(placement) +
                                                          ": " + platform::describe(drawn.error()));
        }
        return drawn.has_value();
    }

    const OutputContext& context_;
    PictureOptions options_;
    std::filesystem::path directory_;
    OutputDirectoryLock lock_;
};

}  // namespace

void PictureKind::declare(platform::CommandLineDeclaration& commandLine) const {
    const std::string& program = commandLine.program;
    commandLine.options.insert(
        commandLine.options.end(),
        {
            {.name = "--output",
             .valueName = "DIR",
             .path = platform::ValuePath::directory,
             .description = "the pictures' directory (default $XDG_RUNTIME_DIR/" + program +
                            ",\nor $XDG_STATE_HOME/" + program + ")"},
            {.name = "--scale",
             .valueName = "N",
             .description = "pixels per point of a PNG picture (default 2)"},
            {.name = "--svg", .description = "an SVG picture beside each PNG picture"},
        });
}

// The last `--scale` or `--output` wins when one is given several times. Values are stored as they
// are checked, so after an error the earlier ones may already be in `options_`.
std::expected<bool, std::string> PictureKind::read(const platform::GivenOptions& given) {
    if (const auto text = given.last("--scale")) {
        const auto scale = readScale(*text);
        if (!scale) return std::unexpected(scale.error());
        options_.scale = *scale;
    }
    if (const auto directory = given.last("--output")) {
        // An empty path joined with "small-dark" is just "small-dark", which would put the
        // pictures in the working directory.
        if (directory->empty()) return std::unexpected("--output names a directory");
        options_.directory = std::filesystem::path(*directory);
    }
    // The old value is kept in the "or" because the constructor may have set it already; no option
    // turns SVG off again.
    options_.svg = options_.svg || given.count("--svg") > 0;
    return std::ranges::any_of(std::initializer_list<const char*>{"--output", "--scale", "--svg"},
                               [&](const char* option) { return given.count(option) > 0; });
}

std::expected<std::unique_ptr<Output>, OutputFailure> PictureKind::open(
    const OutputContext& context) const {
    const auto directories = platform::UserDirectories::from(context.environment);
    const auto directory = options_.directory
                               ? options_.directory
                               : defaultOutputDirectory(directories, context.program);
    if (!directory) {
        return std::unexpected(OutputFailure{
            EX_CANTCREAT,
            "no directory for the pictures: give --output, or set XDG_RUNTIME_DIR or HOME"});
    }
    // The directory is made before the lock is asked for, since the lock is taken on that
    // directory and a first start may find none.
    if (auto created = context.fileManager.createDirectory(*directory, true); !created) {
        return std::unexpected(OutputFailure{EX_CANTCREAT, platform::describe(created.error())});
    }
    auto lock = OutputDirectoryLock::acquire(*directory, context.program);
    if (!lock) {
        // The lock fails in two ways. A directory in use is a passing state, hence EX_TEMPFAIL,
        // and the holder's process is passed on only if it shows windows, as `windowsOf` promises.
        // Anything else is a system error.
        const auto* inUse = std::get_if<OutputDirectoryInUse>(&lock.error());
        if (inUse) {
            return std::unexpected(OutputFailure{
                EX_TEMPFAIL, describe(*inUse), inUse->showsWindows ? inUse->holder : std::nullopt});
        }
        return std::unexpected(OutputFailure{
            EX_CANTCREAT, platform::describe(std::get<platform::Error>(lock.error()))});
    }
    return std::make_unique<PictureOutput>(context, options_, *directory, std::move(*lock));
}

std::optional<std::filesystem::path> defaultOutputDirectory(
    const platform::UserDirectories& directories, std::string_view program) {
    if (directories.runtimeDir) return *directories.runtimeDir / program;
    if (directories.stateHome) return *directories.stateHome / program;
    return std::nullopt;
}

// Starts from infinity so that the first family's sides replace it, which needs at least one
// family in the table. The cast drops any fraction, so a side of 150.5 points would count as 150.
int smallestSide() {
    double side = std::numeric_limits<double>::infinity();
    for (const auto& row : platform::widgetFamilyNames) {
        const platform::views::Size size = platform::displaySize(row.family);
        side = std::min({side, size.width, size.height});
    }
    return static_cast<int>(side);
}

// The whole text must be a number: "2x" fails because parsing stops before its end. The lower
// limit is tested as `!(scale * side >= 1)` so that NaN, for which every comparison is false, is
// refused too; infinity fails the upper limit. If the shortest side were 100 points, 0.02 would
// give 2 pixels and pass, while 0.005 would give half a pixel and be refused.
std::expected<double, std::string> readScale(std::string_view value) {
    double scale = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
    const int side = smallestSide();
    if (error != std::errc() || end != value.data() + value.size() || !(scale * side >= 1) ||
        scale > maximumScale) {
        return std::unexpected("--scale is pixels per point, from 1/" + std::to_string(side) +
                               " (one pixel across the smallest widget) to " +
                               std::to_string(static_cast<int>(maximumScale)));
    }
    return scale;
}

}  // namespace oru::service
