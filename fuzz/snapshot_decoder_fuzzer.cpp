// Feeds arbitrary bytes to the snapshot reader.
//
// Besides surviving every input under the sanitizers, the reader must give the same answer
// whichever parser reads the document: whenever the fast parser decides, its result has to
// equal the complete parser's, down to the rejection's kind and path. decodeSnapshot itself
// must give the answer of the parser that decides.
//
// Validation, which reads with the same rules but builds no records, must give the verdict of
// decoding (none for a snapshot, else the same rejection, down to its text) with each parser
// and as a whole, also with no fast parser at all: read where the document lies in a padded
// buffer, as the bridge reads its input, and read from a copy. Every eighth length also goes through the path of large
// documents (work buffers in huge pages), by following the input with enough white space:
// white space after a JSON value changes no verdict.
//
// A snapshot that reads is then said as a bar says it, since its names are the outside input
// that reaches a bar: the short text and each line of the tooltip stay on one line with every
// direction isolate they open closed (no name's controls reach past its value), the words
// change next at a moment ahead, each format's line is one line, polybar's holds no tag but its
// own colour's, and the waybar one is a JSON object.

#include "model/QuotaSnapshot.hpp"
#include "model/SnapshotDecoder.hpp"
#include "model/SnapshotRejection.hpp"
#include "platform/foundation/PaddedBytes.hpp"
#include "platform/widgetkit/WidgetTextLine.hpp"
#include "widget/views/QuotaSummary.hpp"

#include <boost/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Decoded = std::expected<oru::QuotaSnapshot, oru::SnapshotRejection>;
using Verdict = std::optional<oru::SnapshotRejection>;

// Text as a JSON-like quoted string, with every byte outside printable ASCII escaped, so a
// report shows exactly what each parser produced.
std::string escapedText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string optionalText(const std::optional<std::string>& text) {
    return text ? escapedText(*text) : "none";
}

std::string numberText(double value) {
    char written[40];
    std::snprintf(written, sizeof written, "%.17g", value);
    return written;
}

std::string optionalNumber(const std::optional<double>& value) {
    return value ? numberText(*value) : "none";
}

std::string describe(const oru::QuotaSnapshot& snapshot) {
    std::string out = "snapshot {\n";
    out += "  updatedAt: " + numberText(snapshot.updatedAt) + "\n";
    out += "  pinnedId: " + optionalText(snapshot.pinnedId) + "\n";
    for (std::size_t r = 0; r < snapshot.reports.size(); ++r) {
        const oru::QuotaReport& report = snapshot.reports[r];
        out += "  reports[" + std::to_string(r) + "]: id " + escapedText(report.id) +
               ", hostName " + escapedText(report.hostName) + ", providerName " +
               escapedText(report.providerName) + ", plan " + optionalText(report.plan) +
               ", status " + escapedText(report.status) + ", fetchedAt " +
               optionalText(report.fetchedAt) + ", observedAt " +
               optionalNumber(report.observedAt) + "\n";
        for (std::size_t w = 0; w < report.windows.size(); ++w) {
            const oru::QuotaWindow& window = report.windows[w];
            out += "    windows[" + std::to_string(w) + "]: id " + escapedText(window.id) +
                   ", label " + escapedText(window.label) + ", usedPct " +
                   optionalNumber(window.usedPct) + ", remainingPct " +
                   optionalNumber(window.remainingPct) + ", resetsAt " +
                   optionalText(window.resetsAt) + "\n";
        }
        for (std::size_t b = 0; b < report.balances.size(); ++b) {
            const oru::QuotaBalance& balance = report.balances[b];
            out += "    balances[" + std::to_string(b) + "]: id " + escapedText(balance.id) +
                   ", label " + escapedText(balance.label) + ", remaining " +
                   optionalNumber(balance.remaining) + ", unit " + escapedText(balance.unit) + "\n";
        }
    }
    out += "  hostCount: " + std::to_string(snapshot.hostCount) + "\n";
    out += "  locale: " + optionalText(snapshot.locale) + "\n";
    out += "  pinNotice: " + optionalText(snapshot.pinNotice) + "\n";
    return out + "}";
}

std::string describe(const Decoded& decoded) {
    if (decoded) return describe(*decoded);
    return "rejection: " + decoded.error().describe() + " (path " +
           escapedText(decoded.error().path) + ")";
}

[[noreturn]] void fail(const char* what, const char* firstName, const Decoded& first,
                       const char* secondName, const Decoded& second) {
    std::fprintf(stderr, "\n*** %s\n--- %s:\n%s\n--- %s:\n%s\n", what, firstName,
                 describe(first).c_str(), secondName, describe(second).c_str());
    std::abort();
}

Verdict verdictOf(const Decoded& decoded) {
    if (decoded) return std::nullopt;
    return decoded.error();
}

std::string describe(const Verdict& verdict) {
    if (!verdict) return "a snapshot";
    return "rejection: " + verdict->describe() + " (path " + escapedText(verdict->path) + ")";
}

// The rejection's text is compared too: it is what the bridge reports.
bool sameVerdict(const Verdict& first, const Verdict& second) {
    if (!first || !second) return !first && !second;
    return *first == *second && first->describe() == second->describe();
}

void expectVerdict(const char* what, const Verdict& validated, const Verdict& decoded) {
    if (sameVerdict(validated, decoded)) return;
    std::fprintf(stderr, "\n*** %s\n--- validation:\n%s\n--- decoding:\n%s\n", what,
                 describe(validated).c_str(), describe(decoded).c_str());
    std::abort();
}

// The document in a buffer with readable padding after it, as the bridge holds its input,
// followed by `spaces` spaces.
oru::platform::PaddedBytes padded(std::string_view document, std::size_t spaces) {
    oru::platform::PaddedBytes bytes(document.size() + spaces);
    if (!document.empty()) std::memcpy(bytes.data(), document.data(), document.size());
    std::memset(bytes.data() + document.size(), ' ', spaces);
    bytes.resize(document.size() + spaces);
    return bytes;
}

void checkValidation(std::string_view document, const Decoded& decoded,
                     const std::optional<Decoded>& fast, const Decoded& complete) {
    constexpr std::size_t padding = oru::platform::PaddedBytes::padding;
    static_assert(padding >= oru::parserPadding);

    const std::optional<Verdict> fastVerdict = oru::detail::validateWithFastParser(document);
    if (fastVerdict.has_value() != fast.has_value()) {
        std::fprintf(stderr,
                     "\n*** the fast parser %s the document when validating, not when "
                     "decoding\n",
                     fastVerdict ? "decides" : "refuses");
        std::abort();
    }
    if (fast) expectVerdict("fast parser", *fastVerdict, verdictOf(*fast));
    expectVerdict("complete parser", oru::detail::validateWithCompleteParser(document),
                  verdictOf(complete));

    const Verdict expected = verdictOf(decoded);
    expectVerdict("validateSnapshot", oru::validateSnapshot(document), expected);
    // As the bridge checks a small document: no fast parser, the complete one alone.
    expectVerdict("validateSnapshot without the fast parser",
                  oru::validateSnapshot(nullptr, document, 0), expected);
    const oru::platform::PaddedBytes inPlace = padded(document, 0);
    expectVerdict("validateSnapshot, read in place", oru::validateSnapshot(inPlace, padding),
                  expected);
    if (document.size() % 8 == 0) {
        const oru::platform::PaddedBytes large = padded(document, std::size_t{300} << 10U);
        expectVerdict("validateSnapshot, as a large document",
                      oru::validateSnapshot(large, padding), expected);
    }
}

[[noreturn]] void failLine(const char* what, std::string_view line) {
    std::fprintf(stderr, "\n*** %s:\n%s\n", what, escapedText(line).c_str());
    std::abort();
}

// Whether every isolate (U+2066 to U+2068) the text opens is closed by a U+2069, and no U+2069
// closes what it did not open.
bool isolatesBalanced(std::string_view text) {
    int open = 0;
    for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
        if (text[at] != '\xE2' || text[at + 1] != '\x81') continue;
        const auto last = static_cast<unsigned char>(text[at + 2]);
        if (last >= 0xA6 && last <= 0xA8) ++open;
        if (last == 0xA9 && --open < 0) return false;
    }
    return open == 0;
}

// Whether the only polybar tags of a line are its own colour's: "%{F#RRGGBB}" at its start
// and "%{F-}" at its end.
bool onlyOwnPolybarTags(std::string_view line) {
    constexpr std::string_view close = "%{F-}";
    if (line.starts_with("%{F#") && line.size() >= 11 + close.size() && line.ends_with(close)) {
        line = line.substr(11, line.size() - 11 - close.size());
    }
    return line.find("%{") == std::string_view::npos;
}

void checkBarLines(const oru::QuotaSnapshot& snapshot) {
    static const oru::platform::WidgetRenderingEnvironment environment{
        .widgetFamily = oru::platform::WidgetFamily::systemSmall,
        .mainBundle = oru::platform::Bundle::open(ORU_WIDGET_RESOURCES_DIR),
        .preferredLanguages = {"en"},
        .timeZone = oru::platform::TimeZone{"UTC"},
    };
    // A minute after 2026-01-01T00:00:00Z, the reset said both ways.
    const oru::platform::Date now{oru::platform::Seconds{1767225660}};
    const oru::QuotaEntry entry{now, snapshot};
    const oru::platform::WidgetSummary summary =
        oru::QuotaSummary{entry, {.now = now, .moment = oru::platform::SummaryMoment::both}}.body(
            environment);
    for (const std::string& text : [&] {
             std::vector<std::string> texts = summary.details;
             texts.push_back(summary.text);
             return texts;
         }()) {
        if (text.find_first_of("\n\r") != std::string::npos) failLine("a line break", text);
        if (!isolatesBalanced(text)) failLine("unbalanced isolates", text);
    }
    if (summary.refreshAt && !(*summary.refreshAt > now)) {
        failLine("words that change at a moment gone by", summary.text);
    }
    using oru::platform::TextFormat;
    for (const TextFormat format : {TextFormat::plain, TextFormat::polybar, TextFormat::i3blocks}) {
        const std::string line = oru::platform::textLine(format, summary);
        if (line.find('\n') != std::string::npos) failLine("a line break in a line", line);
        if (format == TextFormat::polybar && !onlyOwnPolybarTags(line)) {
            failLine("a tag of polybar's in the text", line);
        }
    }
    const std::string waybar = oru::platform::textLine(TextFormat::waybar, summary);
    boost::system::error_code error;
    const boost::json::value parsed = boost::json::parse(waybar, error);
    if (error || !parsed.is_object() || waybar.find('\n') != std::string::npos) {
        failLine("the waybar line is no one-line JSON object", waybar);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);

    const Decoded decoded = oru::decodeSnapshot(document);
    const std::optional<Decoded> fast = oru::detail::decodeWithFastParser(document);
    const Decoded complete = oru::detail::decodeWithCompleteParser(document);

    if (fast && *fast != complete) {
        fail("the fast and the complete parser read the document differently", "fast parser", *fast,
             "complete parser", complete);
    }
    if (decoded != (fast ? *fast : complete)) {
        fail("decodeSnapshot differs from the parser that decides", "decodeSnapshot", decoded,
             fast ? "fast parser" : "complete parser", fast ? *fast : complete);
    }

    checkValidation(document, decoded, fast, complete);

    if (!decoded) {
        // Writing the rejection out must hold for every path the reader can produce.
        const std::string text = decoded.error().describe();
        if (text.empty()) std::abort();
        return 0;
    }
    checkBarLines(*decoded);
    return 0;
}
