#pragma once

// The entry as lines of text for panels and bars (see `WidgetTextLine`): a line written
// whenever what it says changes, on standard output or appended to a file. Each line goes out
// whole with write(2), nothing kept back between lines, so that a bar reads it at once. Once
// nobody reads the lines any more, the output is closed, and the service ends.
//
//   --text waybar|polybar|i3blocks|plain|json   the format of the lines
//   --text-output FILE    append them to FILE (made, readable by its owner only, when missing)
//   --report ID           one account's line; by default the limit that runs out first among
//                         the reports the widget shows
//   --figure remaining|used   the share a figure shows
//   --reset clock|countdown|both   the reset in the short text too, said so

#include "platform/widgetkit/WidgetTextLine.hpp"
#include "service/outputs/OutputKind.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace oru::service {

struct TextLineOptions {
    platform::TextFormat format = platform::TextFormat::waybar;
    // Where the lines are appended; none: standard output.
    std::optional<std::filesystem::path> file;
    // One account's line, by its report's id; none: what binds among those the widget shows.
    std::optional<std::string> report;
    platform::SummaryFigure figure = platform::SummaryFigure::remaining;
    // The reset in the short text too, said so; none: in the tooltip alone, as a clock time.
    std::optional<platform::SummaryMoment> reset;
};

class TextLineKind final : public OutputKind {
public:
    TextLineKind() = default;
    explicit TextLineKind(TextLineOptions options) : options_(std::move(options)) {}

    [[nodiscard]] const TextLineOptions& options() const { return options_; }

    void declare(platform::CommandLineDeclaration& commandLine) const override;
    [[nodiscard]] std::expected<bool, std::string> read(
        const platform::GivenOptions& given) override;
    [[nodiscard]] bool drawsPlacements() const override { return false; }
    [[nodiscard]] bool takesStandardOutput() const override { return !options_.file; }
    [[nodiscard]] std::expected<std::unique_ptr<Output>, OutputFailure> open(
        const OutputContext& context) const override;

private:
    TextLineOptions options_;
};

}  // namespace oru::service
