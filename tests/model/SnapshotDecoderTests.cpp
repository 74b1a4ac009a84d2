/*
 * Checks that a snapshot's JSON is read alike by several routes: the public decoder, the complete
 * parser alone and the fast parser, with validation beside each of them. decodeBothWays() runs a
 * document through these routes, compares what they say and returns the public decoder's result,
 * so a test that uses it has only that one result left to examine. The fast parser may decline a
 * document, which is an empty optional and not a rejection. A rejection carries a kind and a path
 * and names the first violation in the record's field order.
 */
#include "model/SnapshotDecoder.hpp"

#include "platform/foundation/PaddedBytes.hpp"
#include "support/Documents.hpp"
#include "support/RecordedDocuments.hpp"
#include "support/WorkedExample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace oru {
namespace {

using Verdict = std::optional<SnapshotRejection>;

// Reduces a decoding result to what validation can also say: nothing for an accepted document,
// otherwise the rejection. The snapshot itself is dropped, since validation does not produce one.
Verdict verdictOf(const std::expected<QuotaSnapshot, SnapshotRejection>& decoded) {
    if (decoded) return std::nullopt;
    return decoded.error();
}

// The document in a buffer with readable padding after it, as the bridge holds its input.
platform::PaddedBytes inPaddedBuffer(std::string_view document) {
    platform::PaddedBytes bytes(document.size());
    // An empty view may hold a null pointer, and memcpy must not be given one even for zero bytes.
    if (!document.empty()) std::memcpy(bytes.data(), document.data(), document.size());
    bytes.resize(document.size());
    return bytes;
}

// Validation, with each parser and as a whole (also with no fast parser, as the bridge checks a
// small document), read in place or from a copy, gives the verdict that decoding gives.
void expectValidationAgrees(std::string_view document,
                            const std::expected<QuotaSnapshot, SnapshotRejection>& decoded) {
    // The public decoder's verdict is the yardstick for the public validations below, while each
    // single parser's validation is held against that same parser's decoding. A disagreement thus
    // shows which pair has drifted apart.
    const Verdict verdict = verdictOf(decoded);
    EXPECT_EQ(validateSnapshot(document), verdict);
    EXPECT_EQ(validateSnapshot(inPaddedBuffer(document), platform::PaddedBytes::padding), verdict);
    EXPECT_EQ(validateSnapshot(nullptr, document), verdict) << "without the fast parser";
    EXPECT_EQ(detail::validateWithCompleteParser(document),
              verdictOf(detail::decodeWithCompleteParser(document)));
    // Two layers are at work here: the outer optional says whether the fast parser took the
    // document at all, the inner value what it found. A present fastVerdict that is itself empty
    // means a valid document.
    auto fast = detail::decodeWithFastParser(document);
    auto fastVerdict = detail::validateWithFastParser(document);
    // Decoding and validation must decline the same documents; otherwise one of them would go on
    // to the complete parser where the other does not.
    EXPECT_EQ(fastVerdict.has_value(), fast.has_value());
    if (fast && fastVerdict) {
        EXPECT_EQ(*fastVerdict, verdictOf(*fast));
    }
}

// Every document is read by the public decoder and by the complete parser alone, and the fast
// parser, whenever it takes a document, must read it exactly as the complete one does.
// Validating it must give the same verdict.
std::expected<QuotaSnapshot, SnapshotRejection> decodeBothWays(const std::string& document) {
    // Comes before the decoding, so the document is handed over even if reading it ends the test
    // run.
    testing::recordDocument(document);
    auto decoded = decodeSnapshot(document);
    auto complete = detail::decodeWithCompleteParser(document);
    // Compares whole results, snapshots as well as rejections, so both routes must also agree on
    // the kind and path of an error. The check is an EXPECT because an ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_EQ(decoded, complete) << "complete parser disagrees on " << document;
    // Skipped when the fast parser declines, which is allowed for a document it leaves to the
    // complete one.
    if (auto fast = detail::decodeWithFastParser(document)) {
        EXPECT_EQ(*fast, complete) << "fast parser disagrees on " << document;
    }
    expectValidationAgrees(document, decoded);
    return decoded;
}

// A depth of 3 gives "[[[]]]". A depth of 0 gives an empty text, which is no JSON value.
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The number is pasted in as text, because going through a C++ number would lose what the tests
// are about: "2.50e1" and "25" would look the same, and "2.0000000000000001" would already have
// become 2.
std::string withHostCount(std::string_view written) {
    return std::string(R"({"updatedAt":0,"reports":[],"hostCount":)").append(written) + "}";
}

// A document with one report whose windows, balances and extra keys are given.
std::string withReport(const std::string& reportBody) {
    // The fixed part ends in a comma, so the body must begin with a key and cannot be empty. It
    // must also bring both "windows" and "balances" for the document to be valid; leaving one out
    // is how a case provokes a missing key.
    return R"({"updatedAt":1,"reports":[{"id":"r","hostName":"h","providerName":"p",)"
           R"("status":"available",)" +
           reportBody + R"(}],"hostCount":1})";
}

TEST(SnapshotDecoder, ReadsTheWorkedExample) {
    // Written out field by field, so that a reader which mixes up two fields is caught. Dates stay
    // text, and the second window keeps both its figures although 30 used and 72.5 remaining
    // contradict each other: weighing them is left to QuotaWindow. Keys that are absent from a
    // report become empty optionals, not empty strings or zeros.
    const QuotaSnapshot expected{
        .updatedAt = 1767225600000,
        .pinnedId = "studio/beta",
        .reports =
            {
                QuotaReport{
                    .id = "studio/alpha",
                    .hostName = "studio",
                    .providerName = "Alpha",
                    .plan = "Pro",
                    .status = "available",
                    .fetchedAt = "2026-01-01T00:00:00Z",
                    .windows = {{"5h", "5 hours", 40.0, std::nullopt, "2026-01-01T03:00:00.000Z"},
                                {"week", "Week", 30.0, 72.5, "2026-01-05T00:00:00+08:00"}},
                    .balances = {},
                    .observedAt = 1767225540000,
                },
                QuotaReport{
                    .id = "studio/beta",
                    .hostName = "studio",
                    .providerName = "Beta",
                    .plan = std::nullopt,
                    .status = "available",
                    .fetchedAt = std::nullopt,
                    .windows = {},
                    .balances = {{"credit", "Credit", 12.5, "usd"}},
                    .observedAt = std::nullopt,
                },
                QuotaReport{
                    .id = "laptop/alpha",
                    .hostName = "laptop",
                    .providerName = "Alpha",
                    .plan = std::nullopt,
                    .status = "error",
                    .fetchedAt = std::nullopt,
                    .windows = {},
                    .balances = {},
                    .observedAt = std::nullopt,
                },
            },
        .hostCount = 2,
        .locale = "en",
    };

    auto decoded = decodeBothWays(testing::workedExample);
    // The message is only built when the check fails, so error() is not called on a result that
    // holds a snapshot.
    ASSERT_TRUE(decoded.has_value()) << decoded.error().describe();
    EXPECT_EQ(*decoded, expected);
}

TEST(SnapshotDecoder, MinimalDocumentEqualsTheEmptySnapshot) {
    auto decoded = decodeBothWays(testing::minimalDocument);
    ASSERT_TRUE(decoded.has_value());
    // Ties the smallest valid document to empty(), which a later test uses as its expected value
    // for a document full of nulls.
    EXPECT_EQ(*decoded, QuotaSnapshot::empty());
}

struct RejectionCase {
    // Also used as the test's name, so it must be unique among the cases and contain no spaces or
    // punctuation.
    const char* name;
    std::string document;
    // Absent and null are told apart: a required key that is not there is a missing key, one that
    // holds null is a null value. A number that is fractional or too large for its field is not a
    // wrong type but one that does not fit, whereas the text "40" in a number field is a wrong
    // type.
    RejectionKind kind;
    // Keys are joined by dots and list positions count from zero, so "reports[2].balances[1].unit"
    // is the unit of the third report's second balance. The path is empty when the text is not
    // JSON or the top level is no object.
    const char* path;
};

// GoogleTest finds this function through the argument's namespace, so it has to stay beside the
// type. Without it a failure would show the object's raw bytes instead of the case's name.
void PrintTo(const RejectionCase& given, std::ostream* out) {
    *out << given.name;
}

class SnapshotRejections : public ::testing::TestWithParam<RejectionCase> {};

TEST_P(SnapshotRejections, NameTheFirstViolationAndItsPath) {
    const RejectionCase& given = GetParam();
    auto decoded = decodeBothWays(given.document);
    // Must stop the test here, because asking a successful result for its error is undefined.
    ASSERT_FALSE(decoded.has_value()) << "accepted " << given.document;
    EXPECT_EQ(decoded.error(), (SnapshotRejection{given.kind, given.path}))
        << "got " << decoded.error().describe();
}

using enum RejectionKind;

// Violations are looked for in layers: first the syntax of the whole text, then the top-level
// object, then the fields in the record's own order, with lists read to their full depth before
// later keys. A document that starts with "hostCount":"two" and ends with "updatedAt":null is
// therefore refused for updatedAt. Likewise a bad id in the first report is named before a bad
// hostCount. Several cases hold two violations to pin this order down; changing the order in which
// fields are read changes their expected paths.
INSTANTIATE_TEST_SUITE_P(
    SnapshotDecoder, SnapshotRejections,
    ::testing::Values(
        // Not JSON at all, or not one value.
        RejectionCase{"EmptyInput", "", notValidJSON, ""},
        RejectionCase{"OnlyWhiteSpace", "  \n ", notValidJSON, ""},
        RejectionCase{"TrailingData", testing::minimalDocument + " {}", notValidJSON, ""},
        RejectionCase{"TrailingComma", R"({"updatedAt":0,"reports":[],"hostCount":0,})",
                      notValidJSON, ""},
        RejectionCase{"InvalidUtf8InUnknownKey",
                      R"({"updatedAt":0,"reports":[],"hostCount":0,"x":")"
                      "\xC3\x28"
                      R"("})",
                      notValidJSON, ""},
        RejectionCase{"LoneSurrogateEscape",
                      R"({"updatedAt":0,"reports":[],"hostCount":0,"x":"\ud800"})", notValidJSON,
                      ""},
        RejectionCase{"MalformedNumber", R"({"updatedAt":01,"reports":[],"hostCount":0})",
                      notValidJSON, ""},
        // The whole document is parsed before any key is looked at.
        RejectionCase{"SyntaxErrorAfterAMissingKey", R"({"reports":[],"hostCount":0,"x":[1 2]})",
                      notValidJSON, ""},
        RejectionCase{"AbsurdNesting",
                      R"({"updatedAt":0,"reports":[],"hostCount":0,"x":)" + nested(100'000) + "}",
                      notValidJSON, ""},
        // The top level must be an object.
        RejectionCase{"TopLevelArray", "[]", wrongType, ""},
        RejectionCase{"TopLevelNull", "null", wrongType, ""},
        RejectionCase{"TopLevelString", R"("snapshot")", wrongType, ""},
        // Required keys.
        RejectionCase{"EmptyObject", "{}", missingKey, "updatedAt"},
        RejectionCase{"NoHostCount", R"({"updatedAt":0,"reports":[]})", missingKey, "hostCount"},
        RejectionCase{"NoReports", R"({"updatedAt":0,"hostCount":0})", missingKey, "reports"},
        RejectionCase{"KeyNamesAreCaseSensitive", R"({"UpdatedAt":0,"reports":[],"hostCount":0})",
                      missingKey, "updatedAt"},
        RejectionCase{"UpdatedAtNull", R"({"updatedAt":null,"reports":[],"hostCount":0})",
                      nullValue, "updatedAt"},
        RejectionCase{"ReportsNull", R"({"updatedAt":0,"reports":null,"hostCount":0})", nullValue,
                      "reports"},
        RejectionCase{"ReportWithoutBalances", withReport(R"("windows":[])"), missingKey,
                      "reports[0].balances"},
        RejectionCase{
            "BalanceWithoutUnit",
            withReport(R"("windows":[],"balances":[{"id":"b","label":"B","remaining":1}])"),
            missingKey, "reports[0].balances[0].unit"},
        RejectionCase{"WindowLabelNull",
                      withReport(R"("windows":[{"id":"w","label":null}],"balances":[])"), nullValue,
                      "reports[0].windows[0].label"},
        // No conversions between types, also for keys that may be absent.
        RejectionCase{"UpdatedAtAsDateText",
                      R"({"updatedAt":"2026-01-01T00:00:00Z","reports":[],"hostCount":0})",
                      wrongType, "updatedAt"},
        RejectionCase{
            "UsedPctAsString",
            withReport(R"("windows":[{"id":"w","label":"W","usedPct":"40"}],"balances":[])"),
            wrongType, "reports[0].windows[0].usedPct"},
        RejectionCase{"PlanAsNumber", withReport(R"("plan":3,"windows":[],"balances":[])"),
                      wrongType, "reports[0].plan"},
        RejectionCase{"HostCountAsBoolean", R"({"updatedAt":0,"reports":[],"hostCount":true})",
                      wrongType, "hostCount"},
        RejectionCase{"ReportsAsObject", R"({"updatedAt":0,"reports":{},"hostCount":0})", wrongType,
                      "reports"},
        RejectionCase{"ReportThatIsNoObject", R"({"updatedAt":0,"reports":[1],"hostCount":0})",
                      wrongType, "reports[0]"},
        RejectionCase{"BalanceThatIsNoObject", withReport(R"("windows":[],"balances":[[]])"),
                      wrongType, "reports[0].balances[0]"},
        // Nearly 2 MB of elements, refused at the first one (without room for all of them).
        RejectionCase{"ReportsThatAreAllZeros", testing::reportsOfZeros(999'970), wrongType,
                      "reports[0]"},
        // Numbers that do not fit their field.
        RejectionCase{"FractionalHostCount", R"({"updatedAt":0,"reports":[],"hostCount":2.5})",
                      numberDoesNotFit, "hostCount"},
        RejectionCase{"HostCountPastInt64",
                      R"({"updatedAt":0,"reports":[],"hostCount":9223372036854775808})",
                      numberDoesNotFit, "hostCount"},
        RejectionCase{"HostCountBelowInt64",
                      R"({"updatedAt":0,"reports":[],"hostCount":-9223372036854775809})",
                      numberDoesNotFit, "hostCount"},
        RejectionCase{"HostCountBeyondAnyInteger",
                      R"({"updatedAt":0,"reports":[],"hostCount":123456789012345678901234567890})",
                      numberDoesNotFit, "hostCount"},
        RejectionCase{"HostCountAsHugeDouble", R"({"updatedAt":0,"reports":[],"hostCount":1e19})",
                      numberDoesNotFit, "hostCount"},
        RejectionCase{"UpdatedAtBeyondDoubleRange",
                      R"({"updatedAt":1e400,"reports":[],"hostCount":0})", numberDoesNotFit,
                      "updatedAt"},
        RejectionCase{
            "NegativeBeyondDoubleRange",
            withReport(R"("windows":[{"id":"w","label":"W","usedPct":-1.8e308}],"balances":[])"),
            numberDoesNotFit, "reports[0].windows[0].usedPct"},
        RejectionCase{
            "HugeExponent",
            withReport(
                R"("windows":[{"id":"w","label":"W","remainingPct":1e2147483648}],"balances":[])"),
            numberDoesNotFit, "reports[0].windows[0].remainingPct"},
        RejectionCase{
            "HugeExponentAndMantissa",
            withReport(
                R"("windows":[],"balances":[{"id":"b","label":"B","remaining":-12345678901234567890123e2147483647,"unit":"u"}])"),
            numberDoesNotFit, "reports[0].balances[0].remaining"},
        // Halfway between the largest double and 2^1024, the first number that rounds past it.
        RejectionCase{
            "UpdatedAtHalfwayPastTheLargestDouble",
            R"({"updatedAt":179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792,"reports":[],"hostCount":0})",
            numberDoesNotFit, "updatedAt"},
        RejectionCase{"ObservedAtBeyondDoubleRange",
                      withReport(R"("windows":[],"balances":[],"observedAt":2e308)"),
                      numberDoesNotFit, "reports[0].observedAt"},
        // Reading order: the record's own field order, depth first, whatever the document's.
        RejectionCase{"FieldOrderNotDocumentOrder",
                      R"({"hostCount":"two","reports":[],"updatedAt":null})", nullValue,
                      "updatedAt"},
        RejectionCase{"ReportIdBeforeItsWindows",
                      R"({"updatedAt":0,"hostCount":0,"reports":[{"windows":[7],"hostName":"h"}]})",
                      missingKey, "reports[0].id"},
        RejectionCase{"ListsBeforeLaterSnapshotKeys",
                      R"({"updatedAt":0,"hostCount":"x","reports":[{"id":1}]})", wrongType,
                      "reports[0].id"},
        RejectionCase{
            "OneBadBalanceInTheLastReport",
            R"({"updatedAt":0,"hostCount":3,"reports":[)"
            R"({"id":"a","hostName":"h","providerName":"p","status":"available","windows":[],"balances":[]},)"
            R"({"id":"b","hostName":"h","providerName":"p","status":"available","windows":[],"balances":[]},)"
            R"({"id":"c","hostName":"h","providerName":"p","status":"available","windows":[],)"
            R"("balances":[{"id":"x","label":"X","unit":"usd"},{"id":"y","label":"Y","unit":5}]}]})",
            wrongType, "reports[2].balances[1].unit"},
        // A value beyond 64-bit integers elsewhere sends the document to the complete parser,
        // which must find the same violations.
        RejectionCase{
            "ViolationBesideABigInteger",
            R"({"updatedAt":0,"reports":[{"id":"r"}],"hostCount":0,"x":123456789012345678901234567890})",
            missingKey, "reports[0].hostName"},
        RejectionCase{"ViolationBesideAnOverflowingNumber",
                      R"({"updatedAt":0,"reports":[],"hostCount":0.5,"x":1e400})", numberDoesNotFit,
                      "hostCount"}),
    [](const ::testing::TestParamInfo<RejectionCase>& test) { return test.param.name; });

// Whether hostCount is whole, and within range, is decided on the number as written, not on
// the double nearest to it.
TEST(SnapshotDecoder, HostCountTakesWholeNumbersWithinSigned64Bits) {
    // The value counts, not the spelling. "922337203685477580.7e1" moves its point by one place
    // and lands exactly on the largest 64-bit integer, and "-92233720368547758080e-1" has digits
    // that overflow 64 bits by themselves but a value that fits. A zero stays zero under an
    // exponent too large for a 32-bit integer. The lowest value has no positive counterpart, so it
    // cannot be read as a positive number first and negated afterwards.
    const struct {
        const char* written;
        std::int64_t value;
    } cases[] = {
        {"2", 2},
        {"2.0", 2},
        {"2e3", 2000},
        {"2.50e1", 25},
        {"0.5e1", 5},
        {"20e-1", 2},
        {"1E+2", 100},
        {"1e18", 1'000'000'000'000'000'000},
        {"-0", 0},
        {"-0.0e-7", 0},
        {"0e2147483648", 0},
        {"0.000e-99999999999", 0},
        {"-7", -7},
        {"9007199254740993.0", 9'007'199'254'740'993},  // no double is this number
        {"9007199254740993e0", 9'007'199'254'740'993},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775807.000", std::numeric_limits<std::int64_t>::max()},
        {"922337203685477580.7e1", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775808.0", std::numeric_limits<std::int64_t>::min()},
        {"-92233720368547758080e-1", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.written);
        auto decoded = decodeBothWays(withHostCount(given.written));
        EXPECT_TRUE(decoded.has_value()) << decoded.error().describe();
        // Goes on to the next case instead of leaving the test, so one refused number does not
        // hide the others.
        if (!decoded) continue;
        EXPECT_EQ(decoded->hostCount, given.value);
    }
}

TEST(SnapshotDecoder, HostCountRefusesFractionsAndNumbersBeyondSigned64Bits) {
    // The counterpart to the table above, lying as close to the accepted values as can be written:
    // a tenth below the lowest integer, half above the highest, or a fraction far too small for a
    // double. "25e-1" has whole digits but the value 2.5. Fractions and overflow give the same
    // kind of rejection.
    for (const char* written : {
             "2.5",
             "25e-1",
             "0.1",
             "-0.5",
             "2.0000000000000001",  // the nearest double is 2
             "1.000000000000000000000000000001e2",
             "1e-400",  // the nearest double is 0
             "-1e-400",
             "1e-2147483648",
             "9007199254740993.5",  // the nearest double is whole
             "9223372036854775807.5",
             "-9223372036854775808.1",
             "9223372036854775808",
             "9223372036854775808.0",  // the nearest double of INT64_MAX too
             "-9223372036854775809",
             "1e19",
             "1e2147483648",
             "123e99999999999",
         }) {
        SCOPED_TRACE(written);
        auto decoded = decodeBothWays(withHostCount(written));
        EXPECT_FALSE(decoded.has_value()) << "accepted";
        if (decoded) continue;
        EXPECT_EQ(decoded.error(), (SnapshotRejection{numberDoesNotFit, "hostCount"}))
            << decoded.error().describe();
    }
}

TEST(SnapshotDecoder, NumberFieldsTakeEveryJsonNumberAsTheNearestDouble) {
    // Here rounding is allowed, unlike for hostCount: "1e-400" is refused there and read as 0
    // here. "18446744073709551615" is one less than 2^64, which a double cannot hold, and becomes
    // 2^64. In "0.0000001e-2147483647" the seven places after the point push the combined exponent
    // below the 32-bit range, so adding them up in an int would overflow. Only numbers too large
    // for a double are refused.
    const struct {
        const char* written;
        double value;
    } cases[] = {
        {"40", 40.0},
        {"-5", -5.0},        // read as written, not limited
        {"150.25", 150.25},  // likewise
        {"72.5e0", 72.5},
        {"1E2", 100.0},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"18446744073709551615", 18446744073709551615.0},
        {"1e-400", 0.0},  // too small to tell from zero
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        // Just short of halfway from the largest double to 2^1024: still rounds down to it.
        {"1.797693134862315807937289714053e308", std::numeric_limits<double>::max()},
        {"0.1", 0.1},
        // Exponents beyond any machine integer.
        {"1e-2147483648", 0.0},
        {"0e2147483648", 0.0},
        {"0.0000001e-2147483647", 0.0},
        {"5e-99999999999999999999", 0.0},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.written);
        // usedPct serves as the sample because it is a plain double that the decoder does not
        // limit; QuotaWindow does that later, when the share is asked for.
        auto decoded = decodeBothWays(
            withReport(std::string(R"("windows":[{"id":"w","label":"W","usedPct":)") +
                       given.written + "}],\"balances\":[]"));
        EXPECT_TRUE(decoded.has_value()) << decoded.error().describe();
        if (!decoded) continue;
        EXPECT_EQ(decoded->reports.at(0).windows.at(0).usedPct, given.value);
    }
}

TEST(SnapshotDecoder, BothParsersReadNegativeZeroAlike) {
    // Equality treats -0.0 and 0.0 as the same number, so the comparison in decodeBothWays()
    // cannot notice a lost sign. The sign bit has to be looked at separately.
    for (const char* written : {"-0", "-0.0", "-0e5"}) {
        SCOPED_TRACE(written);
        const std::string document =
            std::string(R"({"updatedAt":)") + written + R"(,"reports":[],"hostCount":0})";
        auto fast = detail::decodeWithFastParser(document);
        auto complete = detail::decodeWithCompleteParser(document);
        // The order of the tests matters: the outer optional must hold something before the result
        // inside it is asked. Unlike elsewhere, a fast parser that declines counts as a failure
        // here, because there would be no sign to compare.
        const bool bothDecoded = fast && fast->has_value() && complete.has_value();
        EXPECT_TRUE(bothDecoded);
        if (!bothDecoded) continue;
        EXPECT_EQ(std::signbit((*fast)->updatedAt), std::signbit(complete->updatedAt));
    }
}

TEST(SnapshotDecoder, IgnoresUnknownKeysWhateverTheyHold) {
    // Several of these would be refused in a known number field, such as "-1e400". Under an
    // unknown key they only have to follow JSON's grammar, which sets no range and allows leading
    // zeros in an exponent.
    const std::string unknownValues[] = {
        "123456789012345678901234567890",
        "-1e400",
        "1e2147483648",
        "1E-000099999999999999999999",
        nested(300),
        R"({"deep":)" + nested(200) + "}",
        R"("text")",
        "null",
    };
    for (const auto& value : unknownValues) {
        SCOPED_TRACE(value);
        // The value goes in at three depths: before the first known key, in the middle of a report
        // and at the end of a window. Inside the window, 300 nested arrays sit below five
        // enclosing levels, 305 in all, which is still within the nesting limit.
        std::string document = R"({"x":)" + value +
                               R"(,"updatedAt":0,"reports":[{"id":"r",)"
                               R"("hostName":"h","providerName":"p","status":"s","note":)" +
                               value + R"(,"windows":[{"id":"w","label":"W","u":)" + value +
                               R"(}],"balances":[]}],"hostCount":0})";
        auto decoded = decodeBothWays(document);
        EXPECT_TRUE(decoded.has_value()) << decoded.error().describe();
        if (!decoded) continue;
        // The window's id stands before one copy of the value and after two others, so finding it
        // shows that the reader skipped those two whole and kept its place.
        EXPECT_EQ(decoded->reports.at(0).windows.at(0).id, "w");
    }
}

TEST(SnapshotDecoder, NullAndMissingAreTheSameOnlyForKeysThatMayBeAbsent) {
    auto withNulls = decodeBothWays(
        R"({"updatedAt":0,"pinnedId":null,"reports":[],"hostCount":0,"locale":null,"pinNotice":null})");
    ASSERT_TRUE(withNulls.has_value());
    // Equality with the empty snapshot means that the nulls leave no trace, as if the three keys
    // had not been written.
    EXPECT_EQ(*withNulls, QuotaSnapshot::empty());

    auto windowNulls = decodeBothWays(withReport(
        R"("plan":null,"fetchedAt":null,"observedAt":null,)"
        R"("windows":[{"id":"w","label":"W","usedPct":null,"remainingPct":null,"resetsAt":null}],)"
        R"("balances":[{"id":"b","label":"B","remaining":null,"unit":"usd"}])"));
    ASSERT_TRUE(windowNulls.has_value()) << windowNulls.error().describe();
    const QuotaReport& report = windowNulls->reports.at(0);
    EXPECT_EQ(report.plan, std::nullopt);
    EXPECT_EQ(report.observedAt, std::nullopt);
    // The empty braces stand for absent values, so a null figure must not turn up as 0, which
    // would be a real share.
    EXPECT_EQ(report.windows.at(0), (QuotaWindow{"w", "W", {}, {}, {}}));
    EXPECT_EQ(report.balances.at(0), (QuotaBalance{"b", "B", {}, "usd"}));
}

TEST(SnapshotDecoder, KeepsTextsAndListsAsWritten) {
    auto decoded = decodeBothWays(
        R"({"updatedAt":0,"pinnedId":"","pinNotice":"100% \"gone\"","locale":"caf\u00e9 \ud83d\ude00",)"
        R"("reports":[)"
        R"({"id":"same","hostName":"a","providerName":"p","status":"Available","windows":[],)"
        R"("balances":[],"fetchedAt":"yesterday"},)"
        R"({"id":"same","hostName":"b","providerName":"p","status":"available",)"
        R"("windows":[{"id":"w","label":"W","resetsAt":"not a date"}],"balances":[]}],"hostCount":-3})");
    ASSERT_TRUE(decoded.has_value()) << decoded.error().describe();
    // Holds only for a text that is present and empty; an absent pin would not equal it. The
    // difference matters, as an empty pin selects reports by their empty id.
    EXPECT_EQ(decoded->pinnedId, "");
    EXPECT_EQ(decoded->pinNotice, "100% \"gone\"");
    EXPECT_EQ(decoded->locale, "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // Guards the unchecked indexing below.
    ASSERT_EQ(decoded->reports.size(), 2U);
    EXPECT_EQ(decoded->reports[0].hostName, "a");
    EXPECT_EQ(decoded->reports[0].status, "Available");
    EXPECT_EQ(decoded->reports[0].fetchedAt, "yesterday");
    EXPECT_EQ(decoded->reports[1].hostName, "b");
    EXPECT_EQ(decoded->reports[1].windows.at(0).resetsAt, "not a date");
    EXPECT_EQ(decoded->hostCount, -3);
}

TEST(SnapshotDecoder, LastOccurrenceOfARepeatedKeyCounts) {
    auto decoded = decodeBothWays(
        R"({"updatedAt":1,"reports":[],"hostCount":0,"updatedAt":2,"locale":"de","locale":null})");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->updatedAt, 2);
    // The last occurrence counts even when it is null: it takes away the "de" read before it and
    // does not leave it standing.
    EXPECT_EQ(decoded->locale, std::nullopt);
}

TEST(SnapshotDecoder, NestingUpToTheLimitIsValid) {
    // The top-level object is one level; the unknown key adds the rest.
    const std::string prefix = R"({"updatedAt":0,"reports":[],"hostCount":0,"x":)";
    // One object and maximumNesting - 1 arrays make exactly the permitted depth. The next document
    // has one array more and is refused as invalid JSON, not with a kind of its own.
    EXPECT_TRUE(decodeBothWays(prefix + nested(maximumNesting - 1) + "}").has_value());
    auto tooDeep = decodeBothWays(prefix + nested(maximumNesting) + "}");
    ASSERT_FALSE(tooDeep.has_value());
    EXPECT_EQ(tooDeep.error().kind, RejectionKind::notValidJSON);
}

// Large documents take another way through the fast parser (its work buffers in huge pages):
// it reads them as the complete parser does, in place or from a copy, and validation agrees,
// down to a violation in the last report.
TEST(SnapshotDecoder, ReadsLargeDocumentsAsSmallOnes) {
    std::string reports;
    constexpr int count = 2000;
    for (int index = 0; index < count; ++index) {
        // The comma goes in front of each report but the first, since JSON allows none after the
        // last.
        if (index > 0) reports += ',';
        reports += R"({"id":"r)" + std::to_string(index) +
                   R"(","hostName":"h","providerName":"p","status":"available",)"
                   R"("windows":[{"id":"w","label":"W","usedPct":12.5,"resetsAt":"x"}],)"
                   R"("balances":[{"id":"b","label":"B","remaining":-1e300,"unit":"usd"}]})";
    }
    const std::string valid = R"({"updatedAt":1,"reports":[)" + reports + R"(],"hostCount":1})";
    std::string invalid = valid;
    // The search runs from the end, so the last report is the one changed. Both texts are 12
    // characters long, the blank after null making up the difference, so the invalid document has
    // the same size as the valid one and differs in this spot alone.
    invalid.replace(invalid.rfind(R"("unit":"usd")"), 12, R"("unit":null )");
    // Each report takes about 200 bytes, so 2000 of them pass the 262,144 demanded here. If the
    // reports are ever made shorter, this stops the test instead of letting it slip below that
    // size unnoticed.
    ASSERT_GT(valid.size(), std::size_t{256} << 10U);

    const auto decoded = decodeBothWays(valid);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->reports.size(), std::size_t{count});
    // Reads the same text from a buffer with readable bytes behind it, and the result must not
    // depend on that.
    EXPECT_EQ(decodeSnapshot(inPaddedBuffer(valid), platform::PaddedBytes::padding), decoded);

    const auto rejected = decodeBothWays(invalid);
    ASSERT_FALSE(rejected.has_value());
    // The index 1999 shows that the reader went through the whole list and counted correctly to
    // its end.
    EXPECT_EQ(rejected.error().describe(), "null value at reports[1999].balances[0].unit");
}

TEST(SnapshotRejection, DescribesItsKindAndPath) {
    EXPECT_EQ(describe(RejectionKind::notValidJSON), "not valid JSON");
    EXPECT_EQ(describe(RejectionKind::numberDoesNotFit), "number does not fit");
    EXPECT_EQ(describe(RejectionKind::wrongType), "wrong type");
    EXPECT_EQ(describe(RejectionKind::missingKey), "missing key");
    EXPECT_EQ(describe(RejectionKind::nullValue), "null value");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // A path is added after "at"; with an empty path a wrong type is placed "at the top level",
    // while invalid JSON gets no place at all.
    EXPECT_EQ((SnapshotRejection{missingKey, "reports[0].id"}.describe()),
              "missing key at reports[0].id");
    EXPECT_EQ((SnapshotRejection{wrongType, ""}.describe()), "wrong type at the top level");
    EXPECT_EQ((SnapshotRejection{notValidJSON, ""}.describe()), "not valid JSON");
}

}  // namespace
}  // namespace oru
