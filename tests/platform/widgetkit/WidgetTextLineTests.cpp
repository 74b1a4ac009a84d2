/*
 * Checks how a widget summary is turned into the single line that a status bar or an indicator
 * reads. Each table pairs a summary with the exact output expected, since the formats differ in
 * what they escape: Pango markup, JSON, polybar's tags or nothing. The same summary is often
 * passed through two formats to show that one's escaping does not leak into the other. Line breaks
 * inside a text must never break the line in any of them.
 */
#include "platform/widgetkit/WidgetTextLine.hpp"

#include <gtest/gtest.h>
#include <boost/json.hpp>

#include <string>
#include <vector>

namespace oru::platform {
namespace {

// The ampersand is the delicate one: it must be replaced once, in the source text only. Escaping
// it after the other characters would turn the "&lt;" made for "<" into "&amp;lt;".
TEST(WidgetTextLine, EscapesWhatPangoMarkupReads) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"Alpha 42%", "Alpha 42%"},
        {"R&D <beta> 'quoted' \"double\"",
         "R&amp;D &lt;beta&gt; &#39;quoted&#39; &quot;double&quot;"},
        // An entity written in the text is shown as written, not read.
        {"&amp; &#60;", "&amp;amp; &amp;#60;"},
        {"مرحبا ‏٤٢٪ Ä", "مرحبا ‏٤٢٪ Ä"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(pangoEscaped(text), escaped);
    }
}

// The waybar form is a JSON object whose tooltip is the details joined by newlines, written as \n
// so that the output stays on one line. The plain form uses the text alone.
TEST(WidgetTextLine, WritesEachFormatOnOneLine) {
    const WidgetSummary share{
        .text = "Alpha 58%", .classes = {"normal"}, .percentage = 58, .alt = "normal"};
    // Has no percentage, so that key must be missing from the JSON, and has two classes, which
    // must both appear in their order.
    const WidgetSummary stale{.text = "Beta: Stale", .classes = {"stale", "low"}, .alt = "stale"};
    // A percentage of 0 is a value and must be written, unlike an absent one. The quotes become
    // &quot; for Pango first, so JSON has none left to escape, while the backslash passes Pango
    // and is doubled by JSON.
    const WidgetSummary marked{
        .text = R"(R&D "5h" \ 'x' < 1)", .classes = {"low"}, .percentage = 0, .alt = "low"};
    // The newline and the tab become \n and \t in JSON but one space each in the plain line, which
    // therefore ends in a space.
    const WidgetSummary foreign{
        .text = "Gamma:\n残り 42 %\t", .classes = {"normal"}, .percentage = 100, .alt = "normal"};
    const struct {
        const char* name;
        WidgetSummary summary;
        std::vector<std::string> details;  // the tooltip's lines
        std::string waybar;
        std::string plain;
    } cases[] = {
        {"a share",
         share,
         {"Alpha", "58%", "5 hours"},
         R"({"text":"Alpha 58%","tooltip":"Alpha\n58%\n5 hours","class":["normal"],)"
         R"("percentage":58,"alt":"normal"})",
         "Alpha 58%"},
        {"no share: no percentage, and every class",
         stale,
         {},
         R"({"text":"Beta: Stale","tooltip":"","class":["stale","low"],"alt":"stale"})",
         "Beta: Stale"},
        {"markup in the texts: escaped for Pango, then for JSON; the plain line as it is",
         marked,
         {"R&D", "<none>"},
         R"({"text":"R&amp;D &quot;5h&quot; \\ &#39;x&#39; &lt; 1",)"
         R"("tooltip":"R&amp;D\n&lt;none&gt;","class":["low"],"percentage":0,"alt":"low"})",
         R"(R&D "5h" \ 'x' < 1)"},
        {"non-ASCII as it is, control characters escaped or made spaces",
         foreign,
         {"Gamma", "残り\x01"},
         "{\"text\":\"Gamma:\\n残り 42 %\\t\",\"tooltip\":\"Gamma\\n残り\\u0001\","
         "\"class\":[\"normal\"],\"percentage\":100,\"alt\":\"normal\"}",
         "Gamma: 残り 42 % "},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // The table is constant, so the details are added to a copy.
        WidgetSummary summary = given.summary;
        summary.details = given.details;
        EXPECT_EQ(textLine(TextFormat::waybar, summary), given.waybar);
        EXPECT_EQ(textLine(TextFormat::plain, summary), given.plain);
    }
}

// polybar and i3blocks read markup in a script's line: a name of any text can start no tag of
// theirs, and the colour tags are the line's own, by state.
TEST(WidgetTextLine, MarksUpForPolybarAndI3blocksWhateverTheText) {
    // U+2060, the word joiner, has no width. Placed after a percent sign it parts it from a
    // following "{" or "%", so polybar sees no tag. A percent sign at the end of the text gets one
    // too, which keeps it apart from the "%" of a closing "%{F-}".
    const std::string joiner = "\u2060";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> classes;
        std::string polybar;
        std::string i3blocks;
    } cases[] = {
        {"normal: the bar's own colour",
         "Alpha 60%",
         {"normal"},
         "Alpha 60%" + joiner,
         "Alpha 60%"},
        {"low",
         "Alpha 3%",
         {"low"},
         "%{F#E9B47D}Alpha 3%" + joiner + "%{F-}",
         "<span foreground=\"#E9B47D\">Alpha 3%</span>"},
        {"stale, unavailable and empty are dimmed",
         "Alpha: Data out of date",
         {"stale"},
         "%{F#A4A7AF}Alpha: Data out of date%{F-}",
         "<span foreground=\"#A4A7AF\">Alpha: Data out of date</span>"},
        {"a name full of polybar's tags, a click's command among them",
         "%{F#ff0000}Red%{F-} %{A1:touch FILE:}Click%{A} 50%% 9%{",
         {"normal"},
         "%" + joiner + "{F#ff0000}Red%" + joiner + "{F-} %" + joiner + "{A1:touch FILE:}Click%" +
             joiner + "{A} 50%" + joiner + "% 9%" + joiner + "{",
         "%{F#ff0000}Red%{F-} %{A1:touch FILE:}Click%{A} 50%% 9%{"},
        {"a name full of Pango markup",
         "<b>R&D</b> 'x' \"y\"",
         {"low"},
         "%{F#E9B47D}<b>R&D</b> 'x' \"y\"%{F-}",
         "<span foreground=\"#E9B47D\">&lt;b&gt;R&amp;D&lt;/b&gt; &#39;x&#39; "
         "&quot;y&quot;</span>"},
        {"isolates are left out for polybar, which draws none, and kept for Pango",
         "\u2068Alpha\u2069 \u206860%\u2069",
         {"normal"},
         "Alpha 60%" + joiner,
         "\u2068Alpha\u2069 \u206860%\u2069"},
        {"line breaks become spaces",
         "Al\npha\r\n1%",
         {"normal"},
         "Al pha 1%" + joiner,
         "Al pha 1%"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // The percentage is absent and alt names no state, so the expected colours can come only
        // from the classes.
        const WidgetSummary summary{.text = given.text, .classes = given.classes, .alt = "x"};
        // The name in angle brackets stays as it is for polybar, while i3blocks gets it escaped;
        // the joiners appear for polybar only.
        EXPECT_EQ(textLine(TextFormat::polybar, summary), given.polybar);
        EXPECT_EQ(textLine(TextFormat::i3blocks, summary), given.i3blocks);
    }
}

TEST(WidgetTextLine, ThePlainLineHoldsNoLineBreakOfAnyKind) {
    const struct {
        const char* name;
        std::string text;
        std::string plain;
    } cases[] = {
        {"a CR LF is one break", "Alpha\r\n58%", "Alpha 58%"},
        {"next line, line and paragraph separators", "Al\u0085pha\u2028One\u2029Two",
         "Al pha One Two"},
        {"the other controls after DEL", "a\u0080b\u009F", "a b "},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const WidgetSummary summary{.text = given.text, .classes = {"normal"}, .alt = "normal"};
        EXPECT_EQ(textLine(TextFormat::plain, summary), given.plain);
    }
}

// An indicator shows the texts as they are: nothing escaped for markup, no line breaks, and
// whatever is absent left out.
TEST(WidgetTextLine, GivesAnIndicatorPlainTextsInJson) {
    // Fills the optional fields, so the same keys can be looked for here and found missing in the
    // empty summary below.
    const WidgetSummary summary{.text = "R&D <b>\n3%",
                                .classes = {"low"},
                                .percentage = 3,
                                .alt = "low",
                                .details = {"Oru Quota", "R&D · Pro", "  3% left (Week)"},
                                .items = {"R&D · Pro: 3% left", "Be_ta: 12.5 USD"},
                                .openAction = "Open usage page",
                                .quitAction = "Quit",
                                .url = "oru://usage"};
    const std::string line = textLine(TextFormat::json, summary);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Reading the line back checks that it is valid JSON without tying the test to the order of
    // the keys; looking up a missing key with at() throws and fails the test.
    const boost::json::object json = boost::json::parse(line).as_object();
    EXPECT_EQ(json.at("text"), "R&D <b> 3%");
    // The details come out under "lines" with their leading spaces kept. The raw string needs its
    // j delimiter because the text itself holds a parenthesis followed by a quote, after "Week".
    EXPECT_EQ(json.at("lines"),
              boost::json::parse(R"j(["Oru Quota","R&D · Pro","  3% left (Week)"])j"));
    EXPECT_EQ(json.at("class"), boost::json::parse(R"j(["low"])j"));
    EXPECT_EQ(json.at("percentage"), 3);
    EXPECT_EQ(json.at("alt"), "low");
    EXPECT_EQ(json.at("items"),
              boost::json::parse(R"j(["R&D · Pro: 3% left","Be_ta: 12.5 USD"])j"));
    EXPECT_EQ(json.at("openAction"), "Open usage page");
    EXPECT_EQ(json.at("url"), "oru://usage");
    // The icon travels inside the line as SVG source, not as a file name.
    EXPECT_TRUE(json.at("icon").as_string().starts_with("<svg "));

    // With nothing to show, the percentage and the URL are left out, but "lines" stays as an empty
    // array, so a reader can go through it without asking whether it exists.
    const WidgetSummary empty{.text = "No quota to show", .classes = {"empty"}, .alt = "empty"};
    const boost::json::object nothing =
        boost::json::parse(textLine(TextFormat::json, empty)).as_object();
    EXPECT_FALSE(nothing.contains("percentage"));
    EXPECT_FALSE(nothing.contains("url"));
    EXPECT_EQ(nothing.at("lines"), boost::json::array{});
}

}  // namespace
}  // namespace oru::platform
