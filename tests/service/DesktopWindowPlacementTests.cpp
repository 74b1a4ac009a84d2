// What the service works out for its windows before any toolkit is involved: where several go
// side by side, the positions the user dragged them to as kept between runs, and what a window
// says to a screen reader and in its tooltip.

#include "platform/foundation/DefaultFileManager.hpp"
#include "service/WidgetService.hpp"
#include "service/WindowPositions.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oru::testing {
namespace {

using platform::WindowPosition;
using platform::WindowPositions;

TEST(DesktopWindowPlacement, WindowsGoSideBySideAMarginApart) {
    const struct {
        std::vector<int> widths;
        int margin;
        std::vector<int> offsets;
    } cases[] = {
        {{}, 16, {}},
        {{170}, 16, {0}},
        {{170, 364}, 16, {0, 186}},
        {{170, 364, 170}, 0, {0, 170, 534}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::PrintToString(given.widths));
        EXPECT_EQ(platform::windowOffsets(given.widths, given.margin), given.offsets);
    }
}

TEST(DesktopWindowPlacement, PositionsAreKeptByPlacementAndMalformedLinesPassedOver) {
    const WindowPositions positions{{"medium-auto", {-40, 1200}}, {"small-dark", {1040, 16}}};
    EXPECT_EQ(platform::formatWindowPositions(positions),
              "medium-auto -40 1200\nsmall-dark 1040 16\n");
    EXPECT_EQ(platform::parseWindowPositions(platform::formatWindowPositions(positions)),
              positions);

    const WindowPositions parsed = platform::parseWindowPositions(
        "small-dark 10 20\n"
        "small-light 10\n"            // no y
        "medium-dark 1 2 3\n"         // one too many
        "medium-light x 2\n"          // no number
        "small-auto 99999999999 0\n"  // out of range
        "\n"
        "small-dark 30 40\n");  // the last one counts
    EXPECT_EQ(parsed, (WindowPositions{{"small-dark", {30, 40}}}));
}

TEST(DesktopWindowPlacement, PositionsAreWrittenToTheStateDirectoryAndReadBack) {
    const TemporaryDirectory state;
    const auto file = platform::windowPositionsFile(state.path(), "oru-quota-widget");
    EXPECT_EQ(file, state / "oru-quota-widget/window-positions");
    EXPECT_TRUE(platform::readWindowPositions(file).empty());

    const platform::DefaultFileManager fileManager(platform::UserDirectories{});
    const WindowPositions positions{{"small-dark", {5, 6}}};
    const auto written = platform::writeWindowPositions(fileManager, file, positions);
    ASSERT_TRUE(written) << platform::describe(written.error());
    EXPECT_EQ(platform::readWindowPositions(file), positions);
}

// A window says what the widget shows, in reading order: the texts, and where a node carries an
// accessibility label (the meter), that label and its value instead of what the node draws.
TEST(DesktopWindowPlacement, TheDescriptionIsTheWidgetsTextsInReadingOrder) {
    using platform::views::LaidOutView;
    LaidOutView meter{.type = "ProgressView"};
    meter.accessibilityLabel = "Session remaining";
    meter.accessibilityValue = "75%";
    meter.children.push_back(LaidOutView{.type = "Text", .text = "drawn, not read"});
    LaidOutView column{.type = "VStack"};
    column.children = {LaidOutView{.type = "Text", .text = "75%"},
                       LaidOutView{.type = "Text", .text = ""},
                       LaidOutView{.type = "Text", .text = "Session remaining"}, meter,
                       LaidOutView{.type = "Text", .text = "Resets 1 Jan, 05:00"}};
    LaidOutView root{.type = "Widget"};
    root.url = "oru://usage";
    root.children = {LaidOutView{.type = "Text", .text = "Oru"}, column};

    EXPECT_EQ(platform::windowDescription(root),
              "Oru\n75%\nSession remaining\nSession remaining, 75%\nResets 1 Jan, 05:00");
    EXPECT_EQ(platform::windowDescription(LaidOutView{.type = "Widget"}), "");
}

// A row of texts reads as one line; a label's image is decoration; a row that holds stacks
// (the medium widget's columns side by side) is read stack after stack.
TEST(DesktopWindowPlacement, ARowOfTextsReadsAsOneLineAndImagesSayNothing) {
    using platform::views::LaidOutView;
    LaidOutView label{.type = "Label"};
    label.children = {LaidOutView{.type = "Image", .text = "\u2318"},
                      LaidOutView{.type = "Text", .text = "ORU"}};
    LaidOutView header{.type = "HStack"};
    header.children = {label, LaidOutView{.type = "Spacer"},
                       LaidOutView{.type = "Text", .text = "Quota"}};
    const auto column = [](std::string provider, std::string plan) {
        LaidOutView title{.type = "HStack"};
        title.children = {LaidOutView{.type = "Text", .text = std::move(provider)},
                          LaidOutView{.type = "Text", .text = std::move(plan)}};
        LaidOutView stack{.type = "VStack"};
        stack.children = {title, LaidOutView{.type = "Text", .text = "studio"}};
        return stack;
    };
    LaidOutView columns{.type = "HStack"};
    columns.children = {column("Beta", ""), column("Alpha", "Pro")};
    LaidOutView root{.type = "Widget"};
    root.children = {header, columns};

    EXPECT_EQ(platform::windowDescription(root), "ORU Quota\nBeta\nstudio\nAlpha Pro\nstudio");
}

}  // namespace
}  // namespace oru::testing
