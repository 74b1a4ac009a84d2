// The widget executable's command line, and its inspection of a snapshot that the real bridge
// published.

#include "model/WidgetConfig.hpp"
#include "platform/foundation/Bundle.hpp"
#include "service/CommandLine.hpp"
#include "service/outputs/NotificationOutput.hpp"
#include "service/outputs/PictureOutput.hpp"
#include "service/outputs/TextLineOutput.hpp"
#include "service/outputs/WindowOutput.hpp"

#include "platform/foundation/IsolatedText.hpp"
#include "support/Documents.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"
#include "support/WorkedExample.hpp"

#include <gtest/gtest.h>
#include <boost/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace oru {
namespace {

using service::Command;

// Takes the vector by value, so putting the program's name in front leaves the caller's table as
// it was. The array has no null pointer after its last argument, unlike main's argv, so the parser
// has to go by the count.
std::expected<service::Invocation, std::string> parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "oru-quota-widget");
    return service::parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Whether the invocation asks for an output of that kind.
template <class Kind>
bool asks(const service::Invocation& invocation) {
    // An output that was not asked for is a null pointer here, not an output with default options.
    return invocation.service.output<Kind>() != nullptr;
}

// The options of the invocation's output of that kind; the defaults when it asks for none.
template <class Kind>
auto optionsOf(const service::Invocation& invocation) {
    // The return type is a plain auto, so a copy leaves the function: neither the invocation nor
    // the temporary Kind has to outlive the call. A missing output cannot be told from one left at
    // its defaults, so a test that cares calls asks() as well.
    const Kind* kind = invocation.service.output<Kind>();
    return kind != nullptr ? kind->options() : Kind().options();
}

// The format of the invocation's text lines; none when it asks for none.
std::optional<platform::TextFormat> textFormatOf(const service::Invocation& invocation) {
    // Tested first because optionsOf falls back to the kind's defaults, which would report a
    // format that nobody asked for.
    if (!asks<service::TextLineKind>(invocation)) return std::nullopt;
    return optionsOf<service::TextLineKind>(invocation).format;
}

// Accepted lines must give the right command and moment; refused ones only have to fail, whatever
// the message. The exact messages are compared in the two tests below, for a few options.
TEST(WidgetCommandLine, ReadsCommandsAndMoments) {
    const struct {
        std::vector<const char*> arguments;
        Command command;
        // Seconds since 1970. The moment with an offset, 08:01:00.250+08:00, is 00:01:00.250 UTC,
        // hence 1767225660.25; a quarter is exact in binary, so plain equality works.
        std::optional<double> now;
    } accepted[] = {
        {{}, Command::service, std::nullopt},
        {{"--help"}, Command::help, std::nullopt},
        {{"timeline", "--help"}, Command::help, std::nullopt},
        {{"placeholder"}, Command::placeholder, std::nullopt},
        {{"snapshot", "--now", "2026-01-01T00:01:00Z"}, Command::snapshot, 1767225660.0},
        {{"timeline", "--now", "2026-01-01T08:01:00.250+08:00"}, Command::timeline, 1767225660.25},
        {{"snapshot", "--now=2026-01-01T00:01:00Z"}, Command::snapshot, 1767225660.0},
        {{"--version"}, Command::version, std::nullopt},
        {{"help"}, Command::help, std::nullopt},
    };
    for (const auto& given : accepted) {
        // back() must not be called on an empty vector, and the first row has no arguments.
        SCOPED_TRACE(given.arguments.empty() ? "(none)" : given.arguments.back());
        auto invocation = parse(given.arguments);
        // The message after << is evaluated only when the check fails, so error() is not called on
        // a result that holds a value. The check is an EXPECT followed by continue, so one bad row
        // does not hide the rows after it.
        EXPECT_TRUE(invocation.has_value()) << invocation.error();
        if (!invocation) continue;
        EXPECT_EQ(invocation->command, given.command);
        // Compares presence first, so a moment that appears without --now is caught too.
        EXPECT_EQ(invocation->now.has_value(), given.now.has_value());
        if (given.now) {
            EXPECT_EQ(invocation->now->time_since_epoch().count(), *given.now);
        }
    }

    // A row is refused as a whole, so keep the rest of a new row valid, or it passes for another
    // reason than the one meant. Several rows sit just beyond a limit: a scale of 0.0058 makes 170
    // points 0.986 pixels wide, 16.01 is just over 16, a margin of 1001 just over 1000. 2026-02-29
    // is well formed but names a day that 2026 does not have.
    const std::vector<const char*> refused[] = {
        {"paint"},
        {"render", "--family", "small", "--scheme", "light"},
        {"render", "--family", "large", "--scheme", "light", "--output", "a.png"},
        {"render", "--family", "small", "--scheme", "sepia", "--output", "a.png"},
        {"render", "--family", "small", "--scheme", "light", "--output", "a.jpg"},
        {"render", "--family", "small", "--scheme", "light", "--scale", "0", "--output", "a.png"},
        {"render", "--family", "small", "--scheme", "light", "--scale", "2x", "--output", "a.png"},
        // Less than a pixel across the smallest widget, or pictures of hundreds of megabytes.
        {"render", "--family", "small", "--scheme", "light", "--scale", "1e-300", "--output",
         "a.png"},
        {"render", "--family", "small", "--scheme", "light", "--scale", "0.0058", "--output",
         "a.png"},
        {"--scale", "1e-300"},
        {"--scale", "16.01"},
        {"--scale", "inf"},
        {"--scale", "nan"},
        {"describe", "--family", "small"},
        {"describe", "--family", "small", "--scheme", "dark", "--output", "a.png"},
        {"timeline", "--family", "small"},
        {"Timeline"},
        {"timeline", "--now"},
        {"timeline", "--now", "2026-01-01"},
        {"timeline", "--now", "2026-02-29T00:00:00Z"},
        {"timeline", "--at", "2026-01-01T00:01:00Z"},
        {"timeline", "extra"},
        {"gallery", "--now", "2026-01-01T00:01:00Z"},
        {"--family", "large"},
        {"--scheme", "sepia"},
        {"--contrast"},
        {"--contrast", "loud"},
        {"--contrast", "High"},
        {"render", "--family", "small", "--scheme", "light", "--contrast", "auto", "--output",
         "a.png"},
        {"describe", "--family", "small", "--scheme", "light", "--contrast", "maximum"},
        {"timeline", "--contrast", "high"},
        {"--contrast", "high", "render", "--family", "small", "--scheme", "light", "--output",
         "a.png"},
        {"--output"},
        {"--output", ""},
        {"--once", "--window"},
        {"--window", "--anchor", "top"},
        {"--window", "--anchor", "Top-Left"},
        {"--anchor", "top-left"},
        {"--margin", "8"},
        {"--window", "--margin", "-1"},
        {"--window", "--margin", "1001"},
        {"--window", "--margin", "8pt"},
        {"render", "--family", "small", "--scheme", "light", "--output", "a.png", "--anchor",
         "top-left"},
        {"--now", "2026-01-01T00:01:00Z"},
        {"render", "--family", "all", "--scheme", "light", "--output", "a.png"},
        {"render", "--family", "small", "--scheme", "auto", "--output", "a.png"},
        {"render", "--family", "small", "--scheme", "light", "--output", "a.png", "--svg"},
        {"--family=large"},
        {"render", "--family=small", "--scheme=light", "--output=a.jpg"},
        {"--family", "small", "timeline"},
        {"timeline", "snapshot"},
        {"--text"},
        {"--text", "yaml"},
        {"--text", "Waybar"},
        {"--text-output", "lines"},
        {"--text", "plain", "--text-output", ""},
        {"snapshot", "--text", "plain"},
        {"--report", "a"},
        {"--text", "plain", "--report", ""},
        {"--figure", "used"},
        {"--text", "plain", "--figure", "left"},
        {"--reset", "clock"},
        {"--text", "plain", "--reset", "Clock"},
    };
    for (const auto& arguments : refused) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_FALSE(parse(arguments).has_value());
    }
}

TEST(WidgetCommandLine, ReadsTheServicesPlacementsAndOutputs) {
    using platform::WidgetFamily;
    using service::Appearance;
    // Repeated options add up in the order given: "--scheme light --scheme dark" asks for both
    // appearances. Without --scheme the list holds the automatic one, whereas without --family the
    // list stays empty; "all" is written out as the two families.
    const struct {
        std::vector<const char*> arguments;
        std::vector<WidgetFamily> families;  // none: every offered family
        std::vector<Appearance> appearances;
    } cases[] = {
        {{}, {}, {Appearance::automatic}},
        {{"--family", "medium"}, {WidgetFamily::systemMedium}, {Appearance::automatic}},
        {{"--family", "all", "--scheme", "dark"},
         {WidgetFamily::systemSmall, WidgetFamily::systemMedium},
         {Appearance::dark}},
        {{"--scheme", "light", "--scheme", "dark", "--family", "small"},
         {WidgetFamily::systemSmall},
         {Appearance::light, Appearance::dark}},
        {{"--family=small", "--family", "medium", "--scheme=auto", "--scheme=light"},
         {WidgetFamily::systemSmall, WidgetFamily::systemMedium},
         {Appearance::automatic, Appearance::light}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::PrintToString(given.arguments));
        auto invocation = parse(given.arguments);
        EXPECT_TRUE(invocation.has_value()) << invocation.error();
        if (!invocation) continue;
        EXPECT_EQ(invocation->command, Command::service);
        EXPECT_EQ(invocation->service.families, given.families);
        EXPECT_EQ(invocation->service.appearances, given.appearances);
    }

    // The same request in both spellings, the value as an argument of its own and after an equals
    // sign. The first element names its type because the list's element type is deduced from it;
    // the braces after it are then converted.
    for (const std::vector<const char*>& arguments :
         {std::vector<const char*>{"--output", "/tmp/pictures", "--svg", "--scale", "1.5",
                                   "--window"},
          {"--output=/tmp/pictures", "--svg", "--scale=1.5", "--window"}}) {
        SCOPED_TRACE(arguments.front());
        auto everything = parse(arguments);
        EXPECT_TRUE(everything.has_value()) << everything.error();
        if (!everything) continue;
        EXPECT_EQ(optionsOf<service::PictureKind>(*everything).directory,
                  std::filesystem::path("/tmp/pictures"));
        EXPECT_TRUE(optionsOf<service::PictureKind>(*everything).svg);
        EXPECT_TRUE(asks<service::WindowKind>(*everything));
        // Drawing once has to be asked for, and neither spelling did.
        EXPECT_FALSE(everything->service.once);
        EXPECT_EQ(optionsOf<service::PictureKind>(*everything).scale, 1.5);
    }

    // Where the windows go: a corner and a margin, by default the top right and 16 points.
    using service::WindowAnchor;
    // 0 and 1000 are the ends of the margin's range; the refused lines above hold the values just
    // beyond, -1 and 1001. Rows that leave out an option check the default beside a given value,
    // such as bottom-left with 16.
    const struct {
        std::vector<const char*> arguments;
        WindowAnchor anchor;
        int margin;
    } placed[] = {
        {{"--window"}, WindowAnchor::topRight, 16},
        {{"--window", "--anchor", "top-left", "--margin", "0"}, WindowAnchor::topLeft, 0},
        {{"--window", "--anchor=bottom-left"}, WindowAnchor::bottomLeft, 16},
        {{"--window", "--anchor", "bottom-right", "--margin=1000"},
         WindowAnchor::bottomRight,
         1000},
    };
    for (const auto& given : placed) {
        SCOPED_TRACE(::testing::PrintToString(given.arguments));
        auto invocation = parse(given.arguments);
        EXPECT_TRUE(invocation.has_value()) << invocation.error();
        if (!invocation) continue;
        EXPECT_EQ(optionsOf<service::WindowKind>(*invocation).anchor, given.anchor);
        EXPECT_EQ(optionsOf<service::WindowKind>(*invocation).margin, given.margin);
    }

    // Text alone draws no pictures; any option of the pictures asks for them too.
    using platform::TextFormat;
    // The options --once and --text-output leave the pictures out, since they do not belong to
    // them, while --family, --scheme, --output, --scale, --svg and --window bring them in.
    const struct {
        std::vector<const char*> arguments;
        TextFormat format;
        bool pictures;
        // The file the lines go to; none when the command line names no file.
        std::optional<std::filesystem::path> output;
    } texts[] = {
        {{"--text", "waybar"}, TextFormat::waybar, false, std::nullopt},
        {{"--text", "json"}, TextFormat::json, false, std::nullopt},
        {{"--text=plain", "--once", "--text-output", "/tmp/lines"},
         TextFormat::plain,
         false,
         "/tmp/lines"},
        {{"--text", "waybar", "--family", "small"}, TextFormat::waybar, true, std::nullopt},
        {{"--scheme", "dark", "--text", "plain"}, TextFormat::plain, true, std::nullopt},
        {{"--text", "plain", "--output", "/tmp/pictures"}, TextFormat::plain, true, std::nullopt},
        {{"--text", "plain", "--scale", "1"}, TextFormat::plain, true, std::nullopt},
        {{"--text", "plain", "--svg"}, TextFormat::plain, true, std::nullopt},
        {{"--text", "plain", "--window", "--text-output=/tmp/lines"},
         TextFormat::plain,
         true,
         "/tmp/lines"},
    };
    for (const auto& given : texts) {
        SCOPED_TRACE(::testing::PrintToString(given.arguments));
        auto invocation = parse(given.arguments);
        EXPECT_TRUE(invocation.has_value()) << invocation.error();
        if (!invocation) continue;
        // Compares an optional with a plain format, so an invocation without text lines fails here
        // as well.
        EXPECT_EQ(textFormatOf(*invocation), given.format);
        EXPECT_EQ(asks<service::PictureKind>(*invocation), given.pictures);
        EXPECT_EQ(optionsOf<service::TextLineKind>(*invocation).file, given.output);
    }
    // With no arguments at all the service draws pictures and writes no lines: naming a text
    // output is what turns the default pictures off.
    EXPECT_TRUE(asks<service::PictureKind>(parse({}).value()));
    EXPECT_FALSE(textFormatOf(parse({}).value()).has_value());

    // What a bar asks of the line.
    const auto asked =
        parse({"--text", "polybar", "--report", "studio/a", "--figure=used", "--reset", "both"});
    // Must be an ASSERT, since the lines below dereference the result.
    ASSERT_TRUE(asked.has_value()) << asked.error();
    // The reference binds to the copy that optionsOf returns, whose life is extended to the end of
    // the test.
    const auto& options = optionsOf<service::TextLineKind>(*asked);
    EXPECT_EQ(options.format, TextFormat::polybar);
    EXPECT_EQ(options.report, "studio/a");
    EXPECT_EQ(options.figure, platform::SummaryFigure::used);
    EXPECT_EQ(options.reset, platform::SummaryMoment::both);
    const auto plain = parse({"--text", "i3blocks"});
    ASSERT_TRUE(plain.has_value()) << plain.error();
    // A bar that says nothing more gets the remaining figure and no reset moment.
    EXPECT_EQ(optionsOf<service::TextLineKind>(*plain).figure, platform::SummaryFigure::remaining);
    EXPECT_EQ(optionsOf<service::TextLineKind>(*plain).reset, std::nullopt);

    // The contrast the service draws in: auto unless given, the last one given counting. It
    // says how pictures are drawn, not whether: beside lines for a bar it asks for none.
    using service::Contrast;
    // Rows three and four tell the default from a given value: "high" followed by "auto" must end
    // as automatic, as the later option replaces the earlier instead of adding to it as --scheme
    // does.
    const struct {
        std::vector<const char*> arguments;
        Contrast contrast;
        bool pictures;
    } contrasts[] = {
        {{}, Contrast::automatic, true},
        {{"--contrast", "high"}, Contrast::high, true},
        {{"--contrast=normal", "--scheme", "dark"}, Contrast::normal, true},
        {{"--contrast", "high", "--contrast", "auto"}, Contrast::automatic, true},
        {{"--text", "plain", "--contrast", "high"}, Contrast::high, false},
    };
    for (const auto& given : contrasts) {
        SCOPED_TRACE(::testing::PrintToString(given.arguments));
        auto invocation = parse(given.arguments);
        EXPECT_TRUE(invocation.has_value()) << invocation.error();
        if (!invocation) continue;
        EXPECT_EQ(invocation->service.contrast, given.contrast);
        EXPECT_EQ(asks<service::PictureKind>(*invocation), given.pictures);
    }
    // error() may be called here only because the line is refused; the same holds for the other
    // messages compared below.
    EXPECT_EQ(parse({"--contrast", "loud"}).error(), "--contrast is normal, high or auto");

    // A drawing command's own options, in either spelling.
    auto render =
        parse({"render", "--family=medium", "--scheme", "dark", "--scale=3", "--output=a.svg"});
    ASSERT_TRUE(render.has_value()) << render.error();
    // A drawing command has one family, one scheme, one scale and one output, kept on the
    // invocation itself, whereas the service's lists and output options live under
    // invocation.service.
    EXPECT_EQ(render->command, Command::render);
    EXPECT_EQ(render->family, WidgetFamily::systemMedium);
    EXPECT_EQ(render->scheme, platform::views::ColorScheme::dark);
    EXPECT_EQ(render->scale, 3);
    EXPECT_EQ(render->output, std::filesystem::path("a.svg"));
    // Without --contrast a drawing command uses the standard contrast, where the service would
    // choose automatically.
    EXPECT_EQ(render->contrast, platform::views::ColorSchemeContrast::standard);
    for (const std::vector<const char*>& arguments :
         {std::vector<const char*>{"render", "--family", "small", "--scheme", "light",
                                   "--contrast=high", "--output", "a.png"},
          {"describe", "--family", "small", "--scheme", "dark", "--contrast", "high"}}) {
        SCOPED_TRACE(arguments.front());
        const auto high = parse(arguments);
        ASSERT_TRUE(high.has_value()) << high.error();
        EXPECT_EQ(high->contrast, platform::views::ColorSchemeContrast::increased);
    }
    // "auto" is good for the service but not for a drawing command, so the two messages differ:
    // this one lists two values, the service's three.
    EXPECT_EQ(parse({"render", "--family", "small", "--scheme", "light", "--contrast", "auto",
                     "--output", "a.png"})
                  .error(),
              "--contrast is normal or high");

    // From one pixel across the smallest widget (170 points) to 16 pixels a point.
    for (const char* scale : {"0.0059", "16"}) {
        // 0.0059 times 170 is 1.003 pixels, just enough, while 0.0058 in the refused lines gives
        // 0.986. The limit itself, 1/170, is about 0.00588.
        SCOPED_TRACE(::testing::Message() << "--scale " << scale);
        auto accepted = parse({"--scale", scale});
        EXPECT_TRUE(accepted.has_value()) << accepted.error();
        if (!accepted) continue;
        // stod reads the same text the parser was given, so the two doubles can be compared
        // exactly.
        EXPECT_EQ(optionsOf<service::PictureKind>(*accepted).scale, std::stod(scale));
    }
    EXPECT_EQ(
        parse({"--scale", "1e-300"}).error(),
        "--scale is pixels per point, from 1/170 (one pixel across the smallest widget) to 16");
}

// Accepted lines are compared as a whole options value, so an option that also changes another
// field fails. Refused lines are compared by their exact message, which names the option at fault.
TEST(WidgetCommandLine, ReadsTheNotificationsOptions) {
    using service::NotificationKind;
    using service::NotificationOptions;
    // In the second row "5,20,20,50.5" comes out as the three shares 50.5, 20 and 5: the repeated
    // 20 counts once. --notify-balance adds one threshold for each use. A stale time of 0 minutes
    // comes out as no time at all, and 90 minutes as 5400 seconds.
    const struct {
        std::vector<const char*> arguments;
        NotificationOptions options;
    } accepted[] = {
        {{"--notify"}, NotificationOptions{}},
        {{"--notify", "--notify-at", "5,20,20,50.5", "--notify-reset", "--notify-stale=0",
          "--notify-balance", "usd=5", "--notify-balance=EUR=0.5"},
         NotificationOptions{.shareThresholds = {50.5, 20, 5},
                             .balanceThresholds = {{"usd", 5}, {"EUR", 0.5}},
                             .announceRenewals = true,
                             .staleAfter = std::nullopt}},
        {{"--notify", "--notify-stale", "90"},
         NotificationOptions{.staleAfter = platform::Seconds{5400}}},
    };
    for (const auto& given : accepted) {
        SCOPED_TRACE(::testing::PrintToString(given.arguments));
        const auto invocation = parse(given.arguments);
        ASSERT_TRUE(invocation.has_value()) << invocation.error();
        // Needed before the options are compared: for a missing output optionsOf returns the
        // defaults, which are exactly what the first row expects.
        ASSERT_TRUE(asks<NotificationKind>(*invocation));
        EXPECT_EQ(optionsOf<NotificationKind>(*invocation), given.options);
        // Notifications alone draw no pictures.
        EXPECT_FALSE(asks<service::PictureKind>(*invocation));
    }
    // The first row shows that these options do not ask for notifications by themselves, as the
    // options of the pictures do. The others cover a share below 1, an empty share between commas,
    // eleven shares where ten are allowed, negative minutes, and a balance with no amount, a sign
    // inside its unit or a negative amount. The upper limit of 10080 minutes is seven days.
    const struct {
        std::vector<const char*> arguments;
        const char* error;
    } refused[] = {
        {{"--notify-at", "20"}, "--notify-at goes with --notify"},
        {{"--notify", "--notify-at", "0"}, "--notify-at is shares left from 1 to 99, such as 20,5"},
        {{"--notify", "--notify-at", "20,,5"},
         "--notify-at is shares left from 1 to 99, such as 20,5"},
        {{"--notify", "--notify-at", "1,2,3,4,5,6,7,8,9,10,11"},
         "--notify-at takes at most 10 shares"},
        {{"--notify", "--notify-stale", "-1"}, "--notify-stale is whole minutes, from 0 to 10080"},
        {{"--notify", "--notify-balance", "usd"}, "--notify-balance is UNIT=AMOUNT, such as usd=5"},
        {{"--notify", "--notify-balance", "u$d=5"},
         "--notify-balance is UNIT=AMOUNT, such as usd=5"},
        {{"--notify", "--notify-balance", "usd=-1"},
         "--notify-balance is UNIT=AMOUNT, such as usd=5"},
    };
    for (const auto& given : refused) {
        SCOPED_TRACE(::testing::PrintToString(given.arguments));
        const auto invocation = parse(given.arguments);
        // Ends the test if the line is accepted, because error() must not be called on a result
        // that holds a value.
        ASSERT_FALSE(invocation.has_value());
        EXPECT_EQ(invocation.error(), given.error);
    }
}

// Runs the built executables against a data folder of the test's own. The bridge stores a snapshot
// there and the widget, started as a separate process with the same XDG_DATA_HOME, reads it back.
// A later publication in the same test takes the place of the earlier one, which the tests that
// loop over documents rely on.
class WidgetCommand : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no snapshot carries over from one test to
    // the next.
    testing::TemporaryDirectory directory;

    // The variables that point a program at the test's folder, together with those in `more`.
    [[nodiscard]] std::map<std::string, std::string> environment(
        std::map<std::string, std::string> more = {}) const {
        // insert leaves keys that are already there alone, so a caller's own XDG_DATA_HOME or HOME
        // wins over the test's.
        more.insert({{"XDG_DATA_HOME", (directory / "data").string()},
                     {"HOME", (directory / "home").string()}});
        return more;
    }

    // Starts any program, not just the two of this build: the memory tests use it for prlimit and
    // for the shell. `input` is what the program reads on standard input, where the bridge expects
    // its document.
    testing::Finished run(const std::string& program, std::vector<std::string> arguments,
                          std::string_view input = {},
                          std::map<std::string, std::string> moreEnvironment = {}) {
        return testing::runProgram(program, std::move(arguments),
                                   environment(std::move(moreEnvironment)), input);
    }

    // Publishes the worked example with each of `replacements` (text, its replacement) made.
    void publishExampleWith(const std::vector<std::pair<std::string, std::string>>& replacements) {
        // Works on a copy, as the example is shared by the tests.
        std::string document = testing::workedExample;
        for (const auto& [text, replacement] : replacements) {
            const auto at = document.find(text);
            // A text that no longer occurs in the example would leave it unchanged, and the
            // calling test would then check the wrong document. A failing ASSERT returns from this
            // helper alone, not from the test that called it.
            ASSERT_NE(at, std::string::npos) << text;
            // Changes the first occurrence only. "usedPct": 40 occurs once, but "status":
            // "available" occurs twice, and the second would stay.
            document.replace(at, text.size(), replacement);
        }
        const auto published = run(ORU_BRIDGE_EXECUTABLE, {}, document);
        ASSERT_EQ(published.exitStatus, 0) << published.standardError;
    }

    // The texts that `describe` shows for the worked example's medium widget, in UTC.
    std::string describeExample(std::map<std::string, std::string> moreEnvironment = {},
                                const std::string& program = ORU_WIDGET_EXECUTABLE) {
        // The reset time is shown as local time: 03:00Z reads as 3:00 AM only in UTC. Being an
        // insert, it yields to a TZ the caller gives.
        moreEnvironment.insert({"TZ", "UTC"});
        const auto described = run(program,
                                   {"describe", "--family", "medium", "--scheme", "light", "--now",
                                    "2026-01-01T00:01:00Z"},
                                   {}, std::move(moreEnvironment));
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(described.exitStatus, 0) << described.standardError;
        return described.standardOutput;
    }
};

// The JSON text of a shown text in `describe`'s output.
std::string shown(std::string_view text) {
    // Both quotes are part of the result, so a search finds a whole text and not a piece of one:
    // shown("0%") matches neither "60%" nor "0% left (Week)". Nothing is escaped, so the text must
    // hold no quote or backslash.
    return R"("text":")" + std::string(text) + "\"";
}

// Goes through the three commands that report on entries without drawing them, on one published
// example.
TEST_F(WidgetCommand, InspectsWhatTheBridgePublished) {
    ASSERT_EQ(run(ORU_BRIDGE_EXECUTABLE, {}, testing::workedExample).exitStatus, 0);

    auto timeline = run(ORU_WIDGET_EXECUTABLE, {"timeline", "--now", "2026-01-01T00:01:00Z"});
    EXPECT_EQ(timeline.exitStatus, 0) << timeline.standardError;
    // The later entries lie five minutes after moments in the document: 00:04 after alpha's
    // observedAt (1767225540000, which is 23:59), 00:05 after updatedAt. The reload lies five
    // minutes after --now. The pinned beta is selected ahead of alpha, though alpha comes first in
    // the document, and the third report is not selected.
    EXPECT_EQ(timeline.standardOutput,
              R"({"entries":["2026-01-01T00:01:00.000Z","2026-01-01T00:04:00.000Z",)"
              R"("2026-01-01T00:05:00.000Z"],"reloadAfter":"2026-01-01T00:06:00.000Z",)"
              R"("selected":["studio/beta","studio/alpha"]})"
              "\n");

    auto snapshot = run(ORU_WIDGET_EXECUTABLE, {"snapshot", "--now", "2026-01-01T00:04:59.999Z"});
    // The moment lies past alpha's entry at 00:04 and one millisecond before the one at 00:05;
    // both accounts are still selected, and the milliseconds are printed unrounded.
    EXPECT_EQ(snapshot.standardOutput,
              R"({"date":"2026-01-01T00:04:59.999Z","selected":["studio/beta","studio/alpha"]})"
              "\n");

    auto placeholder = run(ORU_WIDGET_EXECUTABLE, {"placeholder", "--now", "2026-01-01T00:01:00Z"});
    // Nothing is selected even though a snapshot is published: the placeholder shows no account of
    // it.
    EXPECT_EQ(placeholder.standardOutput, R"({"date":"2026-01-01T00:01:00.000Z","selected":[]})"
                                          "\n");
}

// A snapshot may publish moments that no internet date-time names: they are printed as
// milliseconds since 1970, never as an empty or unreadable date.
TEST_F(WidgetCommand, PrintsMomentsBeyondTheYear9999AsMilliseconds) {
    // Each expected entry is updatedAt plus 300,000 ms. 253402300499999 becomes 253402300799999,
    // the last millisecond of the year 9999, while 253402300740000 becomes 253402301040000, 240
    // seconds into the year 10000. At 1e300 the addition is lost in the double's precision, so the
    // number comes back as it was.
    const struct {
        const char* updatedAt;
        // As it stands in the output: a date-time brings its own quotes, a number has none.
        const char* staleEntry;
    } cases[] = {
        {"253402300499999", R"("9999-12-31T23:59:59.999Z")"},  // the last that has a date-time
        {"253402300740000", "253402301040000"},                // stale in the year 10000
        {"9e15", "9000000000300000"},                          // beyond any calendar year
        {"1e300", "1E300"},                                    // beyond 64-bit milliseconds
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.updatedAt);
        const auto published = run(
            ORU_BRIDGE_EXECUTABLE, {},
            std::string(R"({"updatedAt":)") + given.updatedAt + R"(,"hostCount":1,"reports":[]})");
        ASSERT_EQ(published.exitStatus, 0) << published.standardError;
        const auto timeline =
            run(ORU_WIDGET_EXECUTABLE, {"timeline", "--now", "2026-01-01T00:00:00Z"});
        EXPECT_EQ(timeline.exitStatus, 0) << timeline.standardError;
        // With no reports in the document, the staleness is the one entry after now. The whole
        // output is compared, so a wrong extra entry fails as well.
        EXPECT_EQ(timeline.standardOutput,
                  std::string(R"({"entries":["2026-01-01T00:00:00.000Z",)") + given.staleEntry +
                      R"(],"reloadAfter":"2026-01-01T00:05:00.000Z",)"
                      R"("selected":[]})"
                      "\n");
    }
}

TEST_F(WidgetCommand, DrawsAndDescribesTheCurrentEntry) {
    ASSERT_EQ(run(ORU_BRIDGE_EXECUTABLE, {}, testing::workedExample).exitStatus, 0);
    // The arguments that the commands below share. The command's name goes in front and its own
    // options at the end, since describe takes neither --scale nor --output here.
    const std::vector<std::string> entry{"--family", "medium", "--scheme",
                                         "dark",     "--now",  "2026-01-01T00:01:00Z"};

    auto png = entry;
    png.insert(png.end(), {"--scale", "1", "--output", (directory / "widget.png").string()});
    png.insert(png.begin(), "render");
    const auto rendered = run(ORU_WIDGET_EXECUTABLE, png);
    EXPECT_EQ(rendered.exitStatus, 0) << rendered.standardError;
    // A PNG file starts with a byte that is not a letter, followed by "PNG", hence the three
    // characters from position 1.
    EXPECT_EQ(testing::readFile(directory / "widget.png").substr(1, 3), "PNG");

    auto svg = entry;
    svg.insert(svg.end(), {"--output", (directory / "widget.svg").string()});
    svg.insert(svg.begin(), "render");
    EXPECT_EQ(run(ORU_WIDGET_EXECUTABLE, svg).exitStatus, 0);
    // SVG is text, so the address that the widget links to can be looked for in the file.
    EXPECT_NE(testing::readFile(directory / "widget.svg").find("oru://usage"), std::string::npos);

    auto tree = entry;
    tree.insert(tree.begin(), "describe");
    const auto described = run(ORU_WIDGET_EXECUTABLE, tree);
    EXPECT_EQ(described.exitStatus, 0) << described.standardError;
    // rfind from position 0 can match only at the very start, so this tests for a prefix. 364 by
    // 170 points is the size of the medium widget.
    EXPECT_EQ(described.standardOutput.rfind(
                  R"({"type":"Widget","frame":{"x":0,"y":0,"width":364,"height":170})", 0),
              0U)
        << described.standardOutput.substr(0, 200);
    // The provider's name stands between two invisible marks, U+2068 and U+2069, that keep its
    // reading direction apart from the text around it.
    EXPECT_NE(described.standardOutput.find("\"text\":\"\u2068Beta\u2069\""), std::string::npos);
    // The background of the dark scheme, which shows that --scheme reached the drawing.
    EXPECT_NE(described.standardOutput.find("#26272B"), std::string::npos);

    // Nothing is written when the picture cannot be.
    auto nowhere = entry;
    nowhere.insert(nowhere.end(), {"--output", (directory / "missing" / "widget.png").string()});
    nowhere.insert(nowhere.begin(), "render");
    // The folder "missing" does not exist. The command has to fail, and it must not create the
    // folder on the way.
    EXPECT_NE(run(ORU_WIDGET_EXECUTABLE, nowhere).exitStatus, 0);
    EXPECT_FALSE(std::filesystem::exists(directory / "missing"));
}

TEST_F(WidgetCommand, GalleryInTheUsersLanguage) {
    const auto english = run(ORU_WIDGET_EXECUTABLE, {"gallery"});
    EXPECT_EQ(english.exitStatus, 0);
    EXPECT_EQ(english.standardOutput.rfind(R"({"kind":"OruQuota","displayName":"Oru Quota",)", 0),
              0U)
        << english.standardOutput;
    EXPECT_NE(english.standardOutput.find(R"("families":["systemSmall","systemMedium"]})"),
              std::string::npos);

    // Calls runProgram directly to give just these two variables. LANGUAGE decides although LANG
    // is C, and the Austrian region still finds the German texts.
    const auto german = testing::runProgram(ORU_WIDGET_EXECUTABLE, {"gallery"},
                                            {{"LANGUAGE", "de_AT"}, {"LANG", "C"}}, "");
    EXPECT_NE(german.standardOutput.find(R"("displayName":"Oru-Kontingent")"), std::string::npos)
        << german.standardOutput;
}

// A remaining percentage that is zero or rounds to it shows without a sign, as the figure and
// in the second window's line.
TEST_F(WidgetCommand, ZeroPercentHasNoSign) {
    // The second value is far below the smallest double, about 4.9e-324, so it cannot be kept as
    // anything but a zero, and its minus sign may survive as negative zero.
    for (const char* remaining : {"-0.0", "-1e-400"}) {
        SCOPED_TRACE(::testing::Message() << "remainingPct " << remaining);
        // The second replacement takes out usedPct and remainingPct together, so both of alpha's
        // windows state nothing but the tiny remainder.
        publishExampleWith({{R"("usedPct": 40)", std::string(R"("remainingPct": )") + remaining},
                            {R"("usedPct": 30, "remainingPct": 72.5)",
                             std::string(R"("remainingPct": )") + remaining}});
        // The marks around the values are removed first, so that the expected texts can be written
        // plainly.
        const std::string described = platform::withoutIsolates(describeExample());
        EXPECT_NE(described.find(shown("0%")), std::string::npos) << described;
        EXPECT_NE(described.find(shown("0% left (Week)")), std::string::npos);
        // Searches the whole dump and not just its texts, so it would also trip over a date such
        // as 2026-01-01 or a coordinate such as -0.5 if the dump came to hold one.
        EXPECT_EQ(described.find("-0"), std::string::npos);
    }
}

// The texts of a `describe` dump, in drawing order.
std::vector<std::string> describedTextsInOrder(const std::string& dump) {
    // Walks the tree depth first and takes a node's text before those of its children. The JSON
    // parser resolves escapes, so the results compare with plain strings. A node may lack "text",
    // but at() throws when "children" is missing.
    std::vector<std::string> texts;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const boost::json::value&)> collect = [&](const boost::json::value& node) {
        const auto& object = node.as_object();
        if (const auto* text = object.if_contains("text")) texts.emplace_back(text->as_string());
        for (const auto& child : object.at("children").as_array()) collect(child);
    };
    collect(boost::json::parse(dump));
    return texts;
}

// In a right-to-left widget, Latin values keep their own order and are cut at their own end:
// a window's label is set apart inside its line ("(5 hours)", not "(hours 5)"), a provider's
// name too long for its column ends with the ellipsis inside its isolate, where the name is
// read to end, and a second window's label too long for its line is cut without taking the
// line's figure or its closing parenthesis.
TEST_F(WidgetCommand, RightToLeftLinesKeepLatinValuesWholeAndInOrder) {
    const std::string fsi = "\u2068";
    const std::string pdi = "\u2069";
    const struct {
        const char* language;
        std::string firstLine;   // the first window's line, whole
        std::string secondLine;  // how the second window's line starts, up to its label
        // The second window is 0 % used, so 100 % is left. The Arabic figure uses Arabic digits
        // and has an invisible mark after its percent sign, which is easily lost when the line is
        // edited.
        std::string figure;      // the second window's figure
    } cases[] = {
        {"ar", "المتبقي (" + fsi + "5 hours" + pdi + ")", "المتبقي " + fsi, "١٠٠٪؜"},
        {"he", "נותר (" + fsi + "5 hours" + pdi + ")", "נותרו " + fsi, "100%"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.language);
        // The widget's language comes from the snapshot's locale. The last piece uses the
        // delimiter R"j( because its label ends in a parenthesis followed by a quote, which would
        // close an ordinary raw string.
        const std::string document =
            R"({"updatedAt":1767225600000,"hostCount":1,"locale":")" + std::string(given.language) +
            R"(","reports":[{"id":"a","hostName":"h","providerName":)"
            R"("Contoso Frontier Laboratories International","status":"available","balances":[],)"
            R"("windows":[{"id":"w","label":"5 hours","usedPct":40},)"
            R"j({"id":"r","label":"Rolling 5-hour window (all models)","usedPct":0}]}]})j";
        ASSERT_EQ(run(ORU_BRIDGE_EXECUTABLE, {}, document).exitStatus, 0);
        const auto described =
            run(ORU_WIDGET_EXECUTABLE, {"describe", "--family", "small", "--scheme", "light",
                                        "--now", "2026-01-01T00:01:00Z"});
        ASSERT_EQ(described.exitStatus, 0) << described.standardError;
        const std::vector<std::string> texts = describedTextsInOrder(described.standardOutput);
        const std::string all = ::testing::PrintToString(texts);

        EXPECT_NE(std::ranges::find(texts, given.firstLine), texts.end()) << all;
        // Looked up by its beginning, as the end is cut and where it is cut depends on the width
        // of the letters.
        const auto name = std::ranges::find_if(
            texts, [&](const std::string& text) { return text.starts_with(fsi + "Contoso"); });
        ASSERT_NE(name, texts.end()) << all;
        // The ellipsis has to come before the closing mark. After it, the ellipsis would follow
        // the right-to-left order of the line and appear at the wrong end of the Latin name.
        EXPECT_TRUE(name->ends_with("\u2026" + pdi)) << *name;
        const auto second = std::ranges::find_if(
            texts, [&](const std::string& text) { return text.starts_with(given.secondLine); });
        ASSERT_NE(second, texts.end()) << all;
        // The figure keeps its own pair of marks, which shows that the cut did not reach it.
        EXPECT_NE(second->find(fsi + given.figure + pdi), std::string::npos) << *second;
        // The order is ellipsis, closing mark, parenthesis: the label was shortened inside its own
        // marks, and the rest of the line was put after it untouched.
        EXPECT_TRUE(second->ends_with("\u2026" + pdi + ")")) << *second;
    }
}

// A balance's unit takes the plural form of its amount as shown, by the language's own rules
// (CLDR's categories): the widget draws the amount, then the unit under it.
TEST_F(WidgetCommand, UnitsTakeThePluralFormOfTheirAmount) {
    // Chosen so that the languages fall apart: 21 takes the singular in Russian but not in Polish,
    // 0 takes it in French but not in English, and 0.5 has a form of its own in Polish and Czech.
    // The order must match the `units` of the cases.
    const std::vector<double> amounts{0, 1, 2, 5, 11, 21, 0.5};
    const struct {
        const char* language;
        std::vector<std::string> units;  // for each amount, in order
    } cases[] = {
        {"en", {"tokens", "token", "tokens", "tokens", "tokens", "tokens", "tokens"}},
        {"fr", {"jeton", "jeton", "jetons", "jetons", "jetons", "jetons", "jeton"}},
        {"ru", {"токенов", "токен", "токена", "токенов", "токенов", "токен", "токена"}},
        {"pl", {"tokenów", "token", "tokeny", "tokenów", "tokenów", "tokenów", "tokena"}},
        {"ar", {"رمز", "رمز", "رمزان", "رموز", "رمزًا", "رمزًا", "رمز"}},
        {"cs", {"tokenů", "token", "tokeny", "tokenů", "tokenů", "tokenů", "tokenu"}},
    };
    // The medium widget shows two accounts: two amounts a snapshot.
    const auto account = [](std::size_t index, double amount) {
        // The index makes the id, which also serves as the provider's name. The label "L" is the
        // marker that the loop below looks for. to_string writes 0.5 as 0.500000, which is still a
        // valid JSON number.
        const std::string id = "a" + std::to_string(index);
        return R"({"id":")" + id + R"(","hostName":"h","providerName":")" + id +
               R"(","status":"available","windows":[],"balances":[{"id":"b","label":"L",)"
               R"("remaining":)" +
               std::to_string(amount) + R"(,"unit":"tokens"}]})";
    };
    for (const auto& given : cases) {
        for (std::size_t first = 0; first < amounts.size(); first += 2) {
            // Seven amounts make an odd number: in the last round first is 6, and second would be
            // 7, so it stays at 6. 0.5 then fills both places, under the same id, and its unit is
            // expected twice.
            const std::size_t second = std::min(first + 1, amounts.size() - 1);
            SCOPED_TRACE(std::string(given.language) + " " + std::to_string(amounts[first]));
            const std::string document = R"({"updatedAt":1767225600000,"hostCount":1,"locale":")" +
                                         std::string(given.language) + R"(","reports":[)" +
                                         account(first, amounts[first]) + "," +
                                         account(second, amounts[second]) + "]}";
            ASSERT_EQ(run(ORU_BRIDGE_EXECUTABLE, {}, document).exitStatus, 0);
            const auto described =
                run(ORU_WIDGET_EXECUTABLE, {"describe", "--family", "medium", "--scheme", "light",
                                            "--now", "2026-01-01T00:01:00Z"});
            ASSERT_EQ(described.exitStatus, 0) << described.standardError;
            // The texts in drawing order: each amount's unit is the text after "L"'s amount.
            const std::vector<std::string> texts = describedTextsInOrder(described.standardOutput);
            std::vector<std::string> units;
            // Written as at + 2 < size, so that the look two texts ahead stays within the list and
            // a list shorter than two does not wrap around, as size - 2 would.
            for (std::size_t at = 0; at + 2 < texts.size(); ++at) {
                if (texts[at] == "L") units.push_back(texts[at + 2]);
            }
            const std::vector<std::string> expected{given.units[first], given.units[second]};
            // Compares the whole list, so an account that is missing or out of order fails too.
            EXPECT_EQ(units, expected) << described.standardOutput;
        }
    }
}

// A snapshot locale that names no language, or one without locale data, formats like the
// texts' own language, not in default conventions and not in the process's locale (LANG).
// A locale with data formats as given.
TEST_F(WidgetCommand, ALocaleWithoutLanguageDataFormatsLikeItsTexts) {
    // The first four rows expect the English forms, with a narrow no-break space (U+202F) before
    // AM. The two German ones share their texts but not their numbers: de-DE puts a no-break space
    // before the percent sign, de-CH does not.
    const struct {
        const char* locale;
        const char* resets;
        const char* figure;
    } cases[] = {
        {"", "Resets Jan 1, 3:00\u202FAM", "60%"},
        {"und", "Resets Jan 1, 3:00\u202FAM", "60%"},
        {"xx", "Resets Jan 1, 3:00\u202FAM", "60%"},
        {"tlh", "Resets Jan 1, 3:00\u202FAM", "60%"},
        {"de-CH", "Reset: 1. Jan., 03:00", "60%"},
        {"de-DE", "Reset: 1. Jan., 03:00", "60\u00A0%"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << "locale \"" << given.locale << '"');
        publishExampleWith(
            {{R"("locale": "en")", std::string(R"("locale": ")") + given.locale + "\""}});
        // LANG names Arabic, which none of the rows expects, so any formatting that falls back to
        // the process's locale shows up as Arabic text.
        const std::string described =
            platform::withoutIsolates(describeExample({{"LANG", "ar_EG.UTF-8"}}));
        EXPECT_NE(described.find(shown(given.resets)), std::string::npos) << described;
        EXPECT_NE(described.find(shown(given.figure)), std::string::npos);
    }
}

// The widget beside resources of its own, whose English table is anything but a small regular
// file, finishes promptly and shows the keys.
TEST_F(WidgetCommand, TablesThatAreNoSmallRegularFilesShowTheKeys) {
    namespace fs = std::filesystem;
    // The executable gets a place of its own, so the test can put whatever it likes where the
    // resources are looked up without touching those of the build.
    const fs::path widget = directory / "bin" / "oru-quota-widget";
    fs::create_directories(widget.parent_path());
    // The resources are found beside the executable that runs, which a link would not move.
    std::error_code linked;
    // A hard link is a second name for the same file, so the running program finds itself in this
    // folder, and a large executable need not be copied.
    fs::create_hard_link(ORU_WIDGET_EXECUTABLE, widget, linked);
    // Hard links do not cross file systems, so a temporary folder on another one gets a copy
    // instead.
    if (linked) fs::copy_file(ORU_WIDGET_EXECUTABLE, widget);
    // So is the module it draws with.
    fs::copy_file(ORU_DRAWING_MODULE,
                  widget.parent_path() / fs::path(ORU_DRAWING_MODULE).filename());
    const fs::path english = directory / "bin" / "resources" / "en.lproj";
    // One entry is enough: when the table is read the widget shows "Quota", and when it is turned
    // down the key "title" itself.
    const std::string table = R"("title" = "Quota";)";

    const struct {
        const char* name;
        // Builds the English table, or what stands in its place, in a resources folder that has
        // just been emptied of it.
        std::function<void()> make;
        const char* title;
    } cases[] = {
        {"a regular file", [&] { testing::writeFile(english / "Localizable.strings", table); },
         "Quota"},
        {"a directory", [&] { fs::create_directories(english / "Localizable.strings"); }, "title"},
        {"a FIFO",
         [&] {
             // Opening a FIFO to read normally waits until someone opens it to write, which nobody
             // does here, so a widget that simply opened its table would hang.
             fs::create_directories(english);
             ASSERT_EQ(::mkfifo((english / "Localizable.strings").c_str(), 0600), 0);
         },
         "title"},
        {"a link to /dev/zero",
         [&] {
             // /dev/zero never comes to an end, so reading it to the end would not finish. The
             // link also shows that what counts is the thing it leads to.
             fs::create_directories(english);
             fs::create_symlink("/dev/zero", english / "Localizable.strings");
         },
         "title"},
        {"too large",
         [&] {
             // The table followed by as many spaces as the limit allows bytes, so the file is too
             // large by the length of the table, 18 bytes. Its content is still a valid table,
             // which leaves the size as the reason to turn it down.
             testing::writeFile(english / "Localizable.strings",
                                table + std::string(platform::Bundle::maximumTableSize, ' '));
         },
         "title"},
        {"a FIFO for a folder", [&] { ASSERT_EQ(::mkfifo(english.c_str(), 0600), 0); }, "title"},
    };
    // Once is enough: the cases change the resources and not the snapshot.
    publishExampleWith({});
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Clears what the case before left behind. remove_all removes a link itself and does not
        // follow it, and it does not open a FIFO.
        fs::remove_all(english);
        // Makes the parent only, as the last case needs the name en.lproj free for a FIFO.
        fs::create_directories(english.parent_path());
        given.make();
        // Waited for in the background, so that a widget that hangs fails the test.
        testing::BackgroundProcess described(widget.string(),
                                             {"describe", "--family", "medium", "--scheme", "light",
                                              "--now", "2026-01-01T00:01:00Z"},
                                             environment({{"TZ", "UTC"}}));
        // A limit for a widget that hangs; one that works ends the wait as soon as it exits.
        const auto finished = described.waitForExit(std::chrono::seconds(60));
        EXPECT_TRUE(finished.has_value()) << "still runs";
        if (!finished) continue;
        EXPECT_EQ(finished->exitStatus, 0) << finished->standardError;
        EXPECT_NE(finished->standardOutput.find(shown(given.title)), std::string::npos);
    }
}

// --help prints the usage and --version the project's version, on standard output.
TEST_F(WidgetCommand, PrintsItsUsageAndVersion) {
    const struct {
        std::vector<std::string> arguments;
        // Empty for the usage, which is checked by two phrases in it; otherwise the whole output
        // and not just its start.
        std::string starts;
    } cases[] = {
        {{"--help"}, ""},
        {{"render", "--help"}, ""},
        {{"--version"}, "oru-quota-widget " ORU_PROJECT_VERSION "\n"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.arguments.front());
        const auto printed = run(ORU_WIDGET_EXECUTABLE, given.arguments);
        EXPECT_EQ(printed.exitStatus, 0);
        // Help that was asked for is not an error, so it must not go to standard error, where
        // refusals go.
        EXPECT_EQ(printed.standardError, "");
        if (given.starts.empty()) {
            EXPECT_NE(printed.standardOutput.find("usage:"), std::string::npos);
            EXPECT_NE(printed.standardOutput.find("--family small|medium|all"), std::string::npos)
                << printed.standardOutput;
        } else {
            EXPECT_EQ(printed.standardOutput, given.starts);
        }
    }
}

TEST_F(WidgetCommand, RefusesWhatItDoesNotUnderstand) {
    // The last two rows have an output to write to and an unusable scale, so that the refusal is
    // seen to come from the scale. The first element names the type for the whole list.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"bogus"},
          {"--text"},
          {"--once=yes"},
          {"render", "--text", "plain"},
          {"timeline", "--now", "yesterday"},
          {"--once", "--scale", "1e-300", "--output", (directory / "pictures").string()},
          {"render", "--family", "small", "--scheme", "light", "--scale", "1e-300", "--output",
           (directory / "widget.png").string()}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        auto refused = run(ORU_WIDGET_EXECUTABLE, arguments);
        // 64 is EX_USAGE in sysexits.h, the customary status for a wrong command line. It lets a
        // script tell this apart from a document that was refused, which ends with 65 below.
        EXPECT_EQ(refused.exitStatus, 64);
        EXPECT_EQ(refused.standardOutput, "");
        // Two lines: the problem, and where the usage is; not the whole usage.
        EXPECT_TRUE(refused.standardError.starts_with("oru-quota-widget: "))
            << refused.standardError;
        EXPECT_TRUE(refused.standardError.ends_with(
            "\noru-quota-widget: run 'oru-quota-widget --help' for the usage\n"))
            << refused.standardError;
        // The checks of the beginning and the end say nothing of what lies between them; the count
        // of line breaks rules out a longer message.
        EXPECT_EQ(std::ranges::count(refused.standardError, '\n'), 2) << refused.standardError;
    }
}

// A document of nearly 2 MB whose reports are zeros is refused at its first element, by both
// programs, within an address space of 300,000 KiB: room for what a document within the bound
// can hold, not for what its arrays announce.
TEST_F(WidgetCommand, AListOfZerosIsRefusedWithinALimitedAddressSpace) {
#ifdef __SANITIZE_ADDRESS__
    // The skip returns from the test, so nothing below runs in such a build.
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow memory, "
                    "so its programs cannot start under an address-space limit";
#endif
    // With its comma a zero takes two bytes, which makes 1,999,940 bytes of elements.
    const std::string zeros = testing::reportsOfZeros(999'970);
    auto limited = [&](const char* program, const std::vector<std::string>& arguments,
                       std::string_view input = {}) {
        // prlimit takes bytes: 300,000 KiB times 1024 is 307,200,000. The two dashes end its own
        // options, so that those of the program after them, such as --now, are not read as
        // prlimit's.
        std::vector<std::string> command{"--as=307200000", "--", program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run("/usr/bin/prlimit", command, input);
    };
    const std::vector<std::string> timeline{"timeline", "--now", "2026-01-01T00:01:00Z"};
    // Has to run before anything is stored, as its output is the measure for the widget's answer
    // at the end. It also runs without the limit, so it shows the plain answer.
    const auto withoutSnapshot = run(ORU_WIDGET_EXECUTABLE, timeline);
    ASSERT_NE(withoutSnapshot.standardOutput.find(R"("selected":[])"), std::string::npos)
        << withoutSnapshot.standardOutput;

    const auto bridged = limited(ORU_BRIDGE_EXECUTABLE, {}, zeros);
    // 65 is EX_DATAERR in sysexits.h: the input is wrong, not the command line. A program that ran
    // out of memory would end in another way or with another message.
    EXPECT_EQ(bridged.exitStatus, 65) << bridged.standardError;
    EXPECT_NE(bridged.standardError.find("wrong type at reports[0]"), std::string::npos)
        << bridged.standardError;
    // One line for a million wrong elements: reading stops at the first.
    EXPECT_EQ(std::count(bridged.standardError.begin(), bridged.standardError.end(), '\n'), 1);

    // Stored by other means than the bridge, it shows as no snapshot at all.
    ASSERT_EQ(run(ORU_BRIDGE_EXECUTABLE, {}, testing::minimalDocument).exitStatus, 0);
    // The small document published just before has put a valid snapshot in place, so the folder
    // exists, and this write then replaces the file the widget reads.
    testing::writeFile(directory / "data" / WidgetConfig::appGroup / "quota.json", zeros);
    const auto shown = limited(ORU_WIDGET_EXECUTABLE, timeline);
    EXPECT_EQ(shown.exitStatus, 0) << shown.standardError;
    EXPECT_EQ(shown.standardOutput, withoutSnapshot.standardOutput);
}

// A valid snapshot of one report whose `windows` windows all reset within the minute after
// 2026-01-01T00:01:00Z, 10 ms apart, a minute after its publication.
std::string soonResettingDocument(int windows) {
    // Builds the JSON by hand; the document is closed in the return, so it is valid for zero
    // windows too.
    std::string document =
        R"({"updatedAt":1767225600000,"hostCount":1,"reports":[{"id":"r","hostName":"h",)"
        R"("providerName":"P","status":"available","balances":[],"windows":[)";
    for (int index = 0; index < windows; ++index) {
        // Index 0 gives 60,010 ms, which is 00:01:00.010, and index 5999 gives 120,000 ms, exactly
        // 00:02:00.000. More than 6000 windows would run past the minute. No two windows share a
        // moment, so none of their entries can fall together.
        const int milliseconds = 60'000 + (index + 1) * 10;  // since 2026-01-01T00:00:00Z
        char resetsAt[32];
        // The fields are minutes, seconds and milliseconds: 61,230 gives 1, then 1,230 / 1000 = 1,
        // then 230. The text is 24 characters long, well within the 32 of the buffer.
        std::snprintf(resetsAt, sizeof resetsAt, "2026-01-01T00:%02d:%02d.%03dZ",
                      milliseconds / 60'000, milliseconds % 60'000 / 1000, milliseconds % 1000);
        if (index > 0) document += ",";
        document += R"({"id":"w)" + std::to_string(index) + R"(","label":"Window","usedPct":10,)" +
                    R"("resetsAt":")" + resetsAt + R"("})";
    }
    return document + "]}]}";
}

// Thousands of entries share their one snapshot: under an address-space limit that a copy of
// the snapshot per entry would exceed several times over, the timeline is answered in full.
TEST_F(WidgetCommand, ATimelineOfThousandsOfEntriesFitsInLittleMemory) {
    constexpr int windows = 6000;
    const std::string document = soonResettingDocument(windows);
    // Published without a limit, as the test is about the memory the widget needs.
    ASSERT_EQ(run(ORU_BRIDGE_EXECUTABLE, {}, document).exitStatus, 0);

    // The address sanitizer reserves far more address space than any limit would allow.
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit = "unlimited";
#else
    const std::string limit = "1048576";  // KiB: 1 GiB
#endif
    // The shell sets the limit on itself and then becomes the widget through exec, which keeps the
    // limit and hands on the widget's own exit status. The first argument after the script is $0,
    // the program, and the rest are $@. Because of &&, the widget does not run at all if the limit
    // cannot be set.
    const auto timeline =
        run("/bin/sh", {"-c", "ulimit -v " + limit + " && exec \"$0\" \"$@\"",
                        ORU_WIDGET_EXECUTABLE, "timeline", "--now", "2026-01-01T00:01:00Z"});
    ASSERT_EQ(timeline.exitStatus, 0) << timeline.standardError;
    // Now, every reset, and the staleness at 00:05, which is also the report's expiry.
    const std::string& printed = timeline.standardOutput;
    EXPECT_EQ(
        printed.rfind(R"({"entries":["2026-01-01T00:01:00.000Z","2026-01-01T00:01:00.010Z",)", 0),
        0U);
    // The last reset falls on 00:02:00.000 and is followed directly by the staleness, with the
    // closing bracket showing that no entry comes after it.
    EXPECT_NE(printed.find(R"("2026-01-01T00:02:00.000Z","2026-01-01T00:05:00.000Z"],)"),
              std::string::npos);
    // Counts the places where a Z is followed by a quote, which is how a date-time ends in the
    // output. The selected id "r" does not end that way, so it is not counted.
    std::size_t moments = 0;
    for (std::size_t at = printed.find("Z\""); at != std::string::npos;
         at = printed.find("Z\"", at + 1)) {
        ++moments;
    }
    // For 6000 windows that is 6003: now, the 6000 resets, the staleness and reloadAfter.
    EXPECT_EQ(moments, windows + 3U);  // the entries and the reload moment
}

// The texts of the laid-out nodes in a `describe` dump that begin with `start`.
std::vector<std::string> describedTexts(const std::string& dump, const std::string& start) {
    // Cuts the texts out of the raw dump without parsing it, so escapes stay as they are written
    // there, and `start` has to be given in that form as well.
    std::vector<std::string> texts;
    const std::string key = R"("text":")" + start;
    for (std::size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1)) {
        // Steps back over `start`, so that the text includes it: for "lorem" the key is 13
        // characters long, and the text begins 8 after the match.
        const std::size_t begin = at + key.size() - start.size();
        // The loop that follows moves two characters at a backslash, so an escaped quote inside a
        // text is not taken for its end.
        std::size_t end = begin;
        while (end < dump.size() && dump[end] != '"') end += dump[end] == '\\' ? 2U : 1U;
        texts.push_back(dump.substr(begin, end - begin));
    }
    return texts;
}

// Two reports with a text of about a million bytes each: the first as its window's label (one
// line), the second as its balance's label (wrapping). The widget draws them, cut to what fits:
// the label's line cuts the label, not its words, the balance's lines are the beginning of its
// text.
TEST_F(WidgetCommand, DrawsTextsOfAMillionBytesCutToWhatFits) {
    const struct {
        const char* name;
        // Repeated to make the text. The three differ in what makes cutting hard: plain words, a
        // change of direction within a line, and letters of 15 bytes that must not be counted as
        // eight characters.
        std::string unit;
    } cases[] = {
        {"Latin words", "lorem ipsum "},
        {"Hebrew, Latin and digits", "\u05E9\u05DC\u05D5\u05DD world 123 "},
        {"letters under seven combining marks", "a\u0301\u0302\u0303\u0304\u0305\u0306\u0307"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Grows by whole units until it has at least 990,000 bytes: 82,500 times the 12 bytes of
        // "lorem ipsum ", for example. The document holds the text twice, so it comes to about
        // 1.98 million bytes.
        std::string text;
        while (text.size() < 990'000) text += given.unit;
        const std::string document =
            R"({"updatedAt":1767225600000,"hostCount":1,"reports":[)"
            R"({"id":"a","hostName":"h","providerName":"A","status":"available","balances":[],)"
            R"("windows":[{"id":"w","label":")" +
            text +
            R"(","usedPct":10}]},)"
            R"({"id":"b","hostName":"h","providerName":"B","status":"available","windows":[],)"
            R"("balances":[{"id":"c","label":")" +
            text + R"(","remaining":1,"unit":"usd"}]}]})";
        const int published = run(ORU_BRIDGE_EXECUTABLE, {}, document).exitStatus;
        EXPECT_EQ(published, 0);
        // Goes on with the next script, since the widget would otherwise draw the snapshot of the
        // case before and the failures would mislead.
        if (published != 0) continue;

        const std::vector<std::string> entry{"--family", "medium", "--scheme",
                                             "light",    "--now",  "2026-01-01T00:01:00Z"};
        std::vector<std::string> render{"render"};
        render.insert(render.end(), entry.begin(), entry.end());
        render.insert(render.end(), {"--output", (directory / "widget.png").string()});
        const auto rendered = run(ORU_WIDGET_EXECUTABLE, render);
        EXPECT_EQ(rendered.exitStatus, 0) << rendered.standardError;
        EXPECT_EQ(testing::readFile(directory / "widget.png").substr(1, 3), "PNG");

        std::vector<std::string> describe{"describe"};
        describe.insert(describe.end(), entry.begin(), entry.end());
        const auto described = run(ORU_WIDGET_EXECUTABLE, describe);
        EXPECT_EQ(described.exitStatus, 0) << described.standardError;
        if (described.exitStatus != 0) continue;
        // Five bytes, not five letters: for the Hebrew unit that is two letters and half of the
        // third. It works because the search compares bytes. The marks are removed first, as they
        // would stand between the quote and the text.
        const auto texts = describedTexts(platform::withoutIsolates(described.standardOutput),
                                          given.unit.substr(0, 5));
        EXPECT_EQ(texts.size(), 2U);
        // The checks below index both texts, so another number of them must not get that far.
        if (texts.size() != 2) continue;
        // The window's line comes first. Its label gave way to the ellipsis, while the words after
        // the label are still complete.
        EXPECT_TRUE(texts[0].ends_with("\u2026 quota left")) << texts[0];
        EXPECT_LT(texts[0].size(), 10'000U);
        // The balance's label carries no ellipsis: what is shown has to be the exact beginning of
        // the text, so no byte may be changed or put in.
        EXPECT_TRUE(text.starts_with(texts[1]));
        // A tenth is some 99,000 bytes, far more than the widget has room for, so the bound leaves
        // slack and still fails if the text is passed on uncut.
        EXPECT_LT(texts[1].size(), text.size() / 10);
    }
}

}  // namespace
}  // namespace oru
