/*
 * Checks that manualPage() turns a command line declaration, a version and hand-written sections
 * into roff. One table pairs small marked-up sections with the roff they must become, and a second
 * test looks for the title and NAME lines made from the declaration. Both use the same small
 * declaration, so only the sections and the version vary.
 */
#include "platform/foundation/ManualPage.hpp"

#include <gtest/gtest.h>

#include <string>

namespace oru::platform {
namespace {

// Unnamed-namespace linkage matters here: OptionParserTests.cpp defines a declaration() of its own
// in the same outer namespace.
CommandLineDeclaration declaration() {
    return {
        .program = "tool",
        .summary = "does things",
        .description = "Does things.\n",
        .options = {{.name = "--help", .description = "help"}},
    };
}

// The marks of the hand-written sections, as roff after the sections the declaration makes.
TEST(ManualPage, HandWrittenSectionsBecomeRoff) {
    // An example loses its four spaces of indentation and is then escaped line by line: `--b`
    // becomes `\-\-b`, `.d` gains `\&` in front, and `\e` becomes `\ee`, since `\e` is how roff
    // prints a backslash.
    const struct {
        const char* name;
        const char* sections;
        const char* roff;  // what the page ends with
    } cases[] = {
        {"a paragraph, with code in bold",
         "## FILES\n"
         "The `.lock` file\n"
         "stays.\n",
         ".SH \"FILES\"\n"
         ".PP\n"
         "The \\fB\\&.lock\\fR file\n"
         "stays.\n"},
        {"paragraphs parted by blank lines",
         "## NOTES\n"
         "One.\n"
         "\n"
         "\n"
         "Two.\n",
         ".SH \"NOTES\"\n"
         ".PP\n"
         "One.\n"
         ".PP\n"
         "Two.\n"},
        {"terms with their text, continued on indented lines",
         "## EXIT STATUS\n"
         "64\n"
         ": a wrong\n"
         "  command line\n"
         "`$HOME`\n"
         ": the home\n",
         ".SH \"EXIT STATUS\"\n"
         ".TP\n"
         "64\n"
         "a wrong\n"
         "command line\n"
         ".TP\n"
         "\\fB$HOME\\fR\n"
         "the home\n"},
        {"an example kept as written, escaped",
         "## EXAMPLES\n"
         "Run:\n"
         "\n"
         "    a --b | c\n"
         "    .d  \\e\n",
         ".SH \"EXAMPLES\"\n"
         ".PP\n"
         "Run:\n"
         ".PP\n"
         ".RS 4\n"
         ".nf\n"
         "a \\-\\-b | c\n"
         "\\&.d  \\ee\n"
         ".fi\n"
         ".RE\n"},
        {"text before the first heading left out, a backquote without its pair kept",
         "Notes for whoever edits this file.\n"
         "## SEE ALSO\n"
         "`other`(1), it`s\n",
         ".SH \"SEE ALSO\"\n"
         ".PP\n"
         "\\fBother\\fR(1), it`s\n"},
        {"a colon line after a paragraph of two lines is text",
         "## NOTES\n"
         "First line\n"
         "second line\n"
         ": not a term\n",
         ".SH \"NOTES\"\n"
         ".PP\n"
         "First line\n"
         "second line\n"
         ": not a term\n"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const std::string page = manualPage(declaration(), "1.0", given.sections);
        // Comparing the end alone keeps the cases free of the declaration's own sections, and also
        // proves that nothing is written after the hand-written ones.
        EXPECT_TRUE(page.ends_with(given.roff)) << page;
    }
}

// NAME is what lexgrog and apropos read: the program, "\-", and its summary; the title names
// the program in capitals and its version.
TEST(ManualPage, TitleAndNameComeFromTheDeclaration) {
    const std::string page = manualPage(declaration(), "1.0", "");
    EXPECT_NE(page.find(".TH \"TOOL\" 1 \"\" \"tool 1.0\" \"User Commands\"\n"), std::string::npos)
        << page;
    // Heading and name are searched as one string, so the name line has to follow its heading
    // directly.
    EXPECT_NE(page.find(".SH NAME\ntool \\- does things\n"), std::string::npos) << page;
}

}  // namespace
}  // namespace oru::platform
