/*
 * Builds a man(7) page as one roff string, appended to from top to bottom. Declared options,
 * commands and descriptions go through helpers that return or append escaped roff. The
 * hand-written sections go line by line through a state machine, which holds a paragraph back
 * until later lines show what it is. Lines are views into the text they came from, which must
 * outlive them. Requests count only at the start of a line, so each appending helper ends its
 * output with a line break.
 */
#include "platform/foundation/ManualPage.hpp"

#include "platform/foundation/RoffText.hpp"

#include <algorithm>
#include <vector>

namespace oru::platform {
namespace {

// The lines of `text`, without their line breaks; none for an empty text.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // Without this exit, npos + 1 would wrap to zero, nothing would be removed and the loop
        // would not end. A final line break adds no empty line: "a\n" is one line.
        if (end == text.npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Strips spaces only: a tab stays, so a line holding one is not blank.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == text.npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string bold(std::string_view text) {
    return "\\fB" + roffText(text) + "\\fR";
}
std::string italic(std::string_view text) {
    return "\\fI" + roffText(text) + "\\fR";
}

// A line of hand-written text: what stands between backquotes in bold, the rest as it is.
std::string inlineText(std::string_view line) {
    std::string roff;
    bool code = false;
    while (!line.empty()) {
        const std::size_t quote = line.find('`');
        // A backquote is a mark only when it has a partner: an opening one needs another later in
        // the line, and that one then closes it. "a `b` c" gives "a ", a bold "b" and " c"; in
        // "it`s" the backquote stays as text.
        const bool closed = quote != line.npos && (code || line.find('`', quote + 1) != line.npos);
        const std::string_view part = closed ? line.substr(0, quote) : line;
        roff += code ? bold(part) : roffText(part);
        if (!closed) break;
        line.remove_prefix(quote + 1);
        code = !code;
    }
    return roff;
}

// Paragraphs of text from a declaration, whose lines are kept as lines and whose paragraphs
// are parted by blank lines: the first begins with `first` (unless empty), each other with
// `next`.
void appendParagraphs(std::string& page, std::string_view text, std::string_view first,
                      std::string_view next) {
    // `open` says that a paragraph is under way, `begun` that there has been one at all. Blank
    // lines at the start therefore do not use up `first`. With "" and ".IP", the text "a\n\nb"
    // becomes the lines a, .IP and b.
    bool open = false;
    bool begun = false;
    for (const std::string_view line : linesOf(text)) {
        const std::string_view words = trimmed(line);
        if (words.empty()) {
            open = false;
            continue;
        }
        const std::string_view request = begun ? next : first;
        if (!open && !request.empty()) page += std::string(request) + "\n";
        open = begun = true;
        page += roffText(words) + "\n";
    }
}

// The option's value as the usage shows it: each choice in bold, as typed, a name in italics.
std::string valueOf(const OptionDeclaration& option) {
    if (option.choices.empty()) return italic(option.valueName);
    std::string value;
    for (const std::string& choice : option.choices) {
        if (!value.empty()) value += "|";
        value += bold(choice);
    }
    return value;
}

// The option as its paragraph's tag: "-h, --help", "--family small|medium ...".
std::string tagOf(const OptionDeclaration& option) {
    std::string tag;
    if (!option.shortName.empty()) tag += bold(option.shortName) + ", ";
    tag += bold(option.name);
    if (!option.isFlag()) tag += " " + valueOf(option);
    if (option.repeatable) tag += " \\&...";
    return tag;
}

// The option in a synopsis, its name and value held together on one output line.
std::string synopsisOf(const OptionDeclaration& option) {
    std::string names = bold(option.name);
    if (!option.shortName.empty()) names = bold(option.shortName) + "|" + names;
    if (!option.isFlag()) names += "\\ " + valueOf(option);
    return "[" + names + "]" + (option.repeatable ? "\\&..." : "");
}

void appendSynopsis(std::string& page, const CommandLineDeclaration& declaration,
                    const CommandDeclaration* command) {
    page += ".SY " + roffArgument(declaration.program) + "\n";
    if (command) page += bold(command->name) + "\n";
    for (const OptionDeclaration& option : command ? command->options : declaration.options) {
        page += synopsisOf(option) + "\n";
    }
    if (!command && !declaration.operands.empty()) page += roffText(declaration.operands) + "\n";
    page += ".YS\n";
}

void appendOptions(std::string& page, const std::vector<OptionDeclaration>& options) {
    for (const OptionDeclaration& option : options) {
        page += ".TP\n" + tagOf(option) + "\n";
        // The first paragraph needs no request, since .TP takes one line as the tag and the text
        // after it as the body. Later ones use .IP to stay indented, where .PP would return to the
        // margin.
        appendParagraphs(page, option.description, "", ".IP");
    }
}

// The hand-written sections, as the header describes their marks.
class HandWrittenSections {
public:
    std::string roff;

    // The order of the tests matters: four spaces are tried before two, so an example can follow a
    // term without a blank line between. Call finish() after the last line, or a paragraph still
    // held in `lines_` is lost.
    void take(std::string_view line) {
        if (line.starts_with("## ")) {
            finish();
            roff += ".SH " + roffArgument(trimmed(line.substr(3))) + "\n";
            inSection_ = true;
        } else if (!inSection_) {
            return;
        } else if (trimmed(line).empty()) {
            finish();
        } else if (line.starts_with("    ")) {
            if (block_ != Block::example) {
                finish();
                roff += ".PP\n.RS 4\n.nf\n";
                block_ = Block::example;
            }
            roff += roffText(line.substr(4)) + "\n";
        } else if (line.starts_with(": ") && block_ == Block::paragraph && lines_.size() == 1) {
            // The paragraph of one line was a term.
            roff += ".TP\n" + inlineText(lines_.front()) + "\n";
            // The term is already written, so it is dropped here to keep finish() from printing it
            // again as a paragraph.
            lines_.clear();
            block_ = Block::term;
            roff += inlineText(trimmed(line.substr(2))) + "\n";
        } else if (line.starts_with("  ") && block_ == Block::term) {
            roff += inlineText(trimmed(line)) + "\n";
        } else {
            // Lines of a paragraph gather without output, as the second may show the first to be a
            // term. Text after a term starts a new paragraph, so terms can follow one another
            // without blank lines.
            if (block_ != Block::paragraph) finish();
            block_ = Block::paragraph;
            lines_.emplace_back(trimmed(line));
        }
    }

    // Closes the block under way; with none open it does nothing. A term needs no closing, as its
    // lines are written when they come.
    void finish() {
        if (block_ == Block::paragraph) {
            roff += ".PP\n";
            for (const std::string_view line : lines_) roff += inlineText(line) + "\n";
        } else if (block_ == Block::example) {
            roff += ".fi\n.RE\n";
        }
        lines_.clear();
        block_ = Block::none;
    }

private:
    enum class Block { none, paragraph, term, example };
    Block block_ = Block::none;
    bool inSection_ = false;
    std::vector<std::string_view> lines_;  // of a paragraph, which may turn out to be a term
};

std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::ranges::transform(upper, upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return upper;
}

}  // namespace

std::string manualPage(const CommandLineDeclaration& declaration, std::string_view version,
                       std::string_view sections) {
    const std::string& program = declaration.program;
    std::string page = ".\\\" Made from the command-line declaration of " + program +
                       ", as its usage text is; not to be edited.\n";
    // The empty argument holds the date's place, so that the version and the manual's name keep
    // their positions.
    page += ".TH " + roffArgument(upperCase(program)) + " 1 \"\" " +
            roffArgument(program + " " + std::string(version)) + " \"User Commands\"\n";
    // Tools such as whatis and apropos read the name and the summary from this line, parted by "
    // \- ".
    page += ".SH NAME\n" + roffText(program) + " \\- " + roffText(declaration.summary) + "\n";

    page += ".SH SYNOPSIS\n";
    appendSynopsis(page, declaration, nullptr);
    for (const CommandDeclaration& command : declaration.commands) {
        appendSynopsis(page, declaration, &command);
    }

    if (!declaration.description.empty()) {
        page += ".SH DESCRIPTION\n";
        appendParagraphs(page, declaration.description, ".PP", ".PP");
    }
    page += ".SH OPTIONS\n";
    appendOptions(page, declaration.options);
    if (!declaration.commands.empty()) page += ".SH COMMANDS\n";
    for (const CommandDeclaration& command : declaration.commands) {
        page += ".SS " + roffArgument(command.name) + "\n";
        appendParagraphs(page, command.description, "", ".PP");
        appendOptions(page, command.options);
    }
    appendParagraphs(page, declaration.footer, ".PP", ".PP");

    HandWrittenSections handWritten;
    for (const std::string_view line : linesOf(sections)) handWritten.take(line);
    // The last paragraph or example may have no blank line or heading after it to close it.
    handWritten.finish();
    return page + handWritten.roff;
}

}  // namespace oru::platform
