/*
 * Checks that parseSettings() reads `name = value` lines into a list of settings with their line
 * numbers, or else reports the first bad line and the reason. One test reads a text that mixes the
 * accepted forms, the other gives one faulty text per reason.
 */
#include "platform/foundation/SettingsFile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oru::platform {
namespace {

TEST(SettingsFile, ReadsOneSettingALine) {
    const auto settings = parseSettings(
        "# the widget's settings\n"
        "\n"
        "notify = true\r\n"
        "  notify-at=20, 5  \n"
        "family = small\n"
        "family = medium\n"
        "text-output = \" /tmp/a file # not a comment \"\n"
        "report =\n"
        "\t# an indented comment");
    ASSERT_TRUE(settings.has_value()) << settings.error().reason;
    EXPECT_EQ(*settings, (std::vector<Setting>{
                             {"notify", "true", 3},
                             {"notify-at", "20, 5", 4},
                             {"family", "small", 5},
                             {"family", "medium", 6},
                             {"text-output", " /tmp/a file # not a comment ", 7},
                             {"report", "", 8},
                         }));
    EXPECT_EQ(parseSettings(""), std::vector<Setting>{});
}

TEST(SettingsFile, SaysWhichLineIsNoSettingAndWhy) {
    const struct {
        // A std::string, because the NUL case needs its length of 13 given; a plain C string would
        // end after `a`.
        std::string text;
        SettingsError error;
    } cases[] = {
        {"notify = true\nnotify\n", {2, "no \"name = value\""}},
        {"= 5\n", {1, "\"\" is no setting's name"}},
        {"Notify = true\n", {1, "\"Notify\" is no setting's name"}},
        {"--notify = true\n", {1, "\"--notify\" is no setting's name"}},
        {"[service]\n", {1, "no \"name = value\""}},
        {"report = \"open\n", {1, "a quoted value without its end"}},
        {"report = \"\n", {1, "a quoted value without its end"}},
        {std::string("report = a\0b\n", 13), {1, "a NUL byte"}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.text);
        const auto settings = parseSettings(given.text);
        ASSERT_FALSE(settings.has_value());
        EXPECT_EQ(settings.error(), given.error);
    }
}

}  // namespace
}  // namespace oru::platform
