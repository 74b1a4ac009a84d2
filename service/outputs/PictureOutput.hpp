#pragma once

// Each placement as a picture on disk: `DIR/<size>-<appearance>.png` at N pixels per point,
// and an SVG file beside it on request, each replaced in one step whenever what it shows
// changes. Two services drawing into one directory would replace each other's pictures, so the
// directory is locked for as long as the output draws into it.
//
//   --output DIR   the directory (default <runtime directory>/<program>)
//   --scale N      pixels per point of the PNG files (default 2)
//   --svg          an SVG file beside each PNG file

#include "platform/foundation/UserDirectories.hpp"
#include "service/outputs/OutputKind.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace oru::service {

struct PictureOptions {
    // Where the pictures go; none: `defaultOutputDirectory`.
    std::optional<std::filesystem::path> directory;
    double scale = 2;  // pixels per point of the PNG files
    bool svg = false;  // an SVG file beside each PNG file
};

class PictureKind final : public OutputKind {
public:
    PictureKind() = default;
    explicit PictureKind(PictureOptions options) : options_(std::move(options)) {}

    [[nodiscard]] const PictureOptions& options() const { return options_; }

    void declare(platform::CommandLineDeclaration& commandLine) const override;
    // Asked for when one of its own options is given.
    [[nodiscard]] std::expected<bool, std::string> read(
        const platform::GivenOptions& given) override;
    [[nodiscard]] std::expected<std::unique_ptr<Output>, OutputFailure> open(
        const OutputContext& context) const override;

private:
    PictureOptions options_;
};

// <runtime directory>/<program>, or without a runtime directory <state home>/<program>; none
// when neither is known.
std::optional<std::filesystem::path> defaultOutputDirectory(
    const platform::UserDirectories& directories, std::string_view program);

// The largest scale a picture is drawn at, in pixels per point: there the medium widget is
// already 5824 by 2720 pixels (63 MB of pixels in memory). The smallest gives one pixel across
// the smallest widget; below that there is nothing to draw.
inline constexpr double maximumScale = 16;

// The shortest side of any family's picture, in points.
int smallestSide();

// A scale as given on the command line, from one pixel across the smallest widget to the
// largest scale.
std::expected<double, std::string> readScale(std::string_view value);

}  // namespace oru::service
