/*
 * Turns a widget's entry, timeline, gallery texts or view into the output of an inspection
 * command. The JSON functions each fill one object and return it serialized; entryJson and
 * timelineJson share writeMoment and addFacts, so moments and facts look the same in both.
 * drawEntry works on a view instead: it loads the drawing, lays the view out with that drawing's
 * measurer, then prints the tree or writes a picture, and returns a process exit status.
 */
#include "service/Inspection.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/views/Layout.hpp"

#include <sysexits.h>
#include <boost/json.hpp>

#include <cmath>
#include <cstdint>

#include <cstdio>
#include <memory>

namespace oru::service {
namespace {

using platform::Bundle;
using platform::Date;
using platform::describe;
using platform::EnvironmentValues;
using platform::preferredLanguages;
using platform::reportProblem;
using platform::TimelineReloadPolicy;
using platform::TimeZone;
using platform::WidgetFamily;
using platform::WidgetRenderingEnvironment;
using platform::widgetText;
namespace views = platform::views;

// UTC with milliseconds, such as "2026-01-01T00:01:00.000Z". A moment outside the years 0000
// to 9999, which an internet date-time cannot name (a snapshot may well publish one), is the
// number of milliseconds since 1970 instead, as the snapshot's `updatedAt` gives moments.
boost::json::value writeMoment(Date moment) {
    const double seconds = moment.time_since_epoch().count();
    const platform::ISO8601DateFormatter formatter{
        platform::ISO8601DateFormatter::internetDateTimeWithFractionalSeconds};
    // The formatter writes other years with a sign, and those it has no text for not at all.
    std::string text = formatter.string(moment);
    // A leading sign marks a year outside the four-digit range, so such text, like empty text,
    // falls through to the number form.
    if (!text.empty() && text.front() != '+' && text.front() != '-') {
        return boost::json::string(text);
    }
    // JSON has no infinity or NaN, so such a moment becomes null. This has to come before the
    // integer cast, which needs a finite value.
    if (!std::isfinite(seconds)) return nullptr;
    // The start of the year 10000, 253402300800 seconds, becomes 253402300800000. The 9e18 bound
    // below lies under the 64-bit limit of about 9.22e18, so the cast cannot overflow.
    const double milliseconds = std::round(seconds * 1000);
    // Whole numbers as digits while they fit in 64 bits; only the farthest in exponent form.
    if (std::abs(milliseconds) < 9e18) return static_cast<std::int64_t>(milliseconds);
    return milliseconds;
}

// Each fact becomes a key beside those already in the object. Assigning to an existing key
// replaces its value, so facts need names other than "date", "entries" and "reloadAfter", and of
// two facts with one name the later wins.
void addFacts(boost::json::object& object, const EntryFacts& facts) {
    for (const auto& [name, texts] : facts) {
        boost::json::array list;
        for (const std::string& text : texts) list.emplace_back(text);
        object[name] = std::move(list);
    }
}

}  // namespace

WidgetRenderingEnvironment renderingEnvironment(const Invocation& invocation,
                                                const EnvironmentValues& environment) {
    return WidgetRenderingEnvironment{
        .widgetFamily = invocation.family,
        .colorScheme = invocation.scheme,
        .colorSchemeContrast = invocation.contrast,
        .mainBundle = Bundle::main(),
        .preferredLanguages = preferredLanguages(environment),
        .timeZone = TimeZone::current(),
    };
}

int drawEntry(std::string_view program, const Invocation& invocation, const views::View& view,
              const views::DrawingLoader& loadDrawing) {
    // Loaded for describe too, since the layout takes the drawing's measurer.
    const auto drawing = loadDrawing();
    if (!drawing) {
        reportProblem(program, describe(drawing.error()));
        return EX_UNAVAILABLE;
    }
    // A substitution is reported but neither stops the run nor changes the exit status.
    for (const std::string& substitution : (*drawing)->substitutions()) {
        reportProblem(program, substitution);
    }
    const views::LaidOutView laidOut =
        views::layout(view, displaySize(invocation.family), (*drawing)->measurer());

    if (invocation.command == Command::describe) {
        std::fputs((views::dumpJson(laidOut) + "\n").c_str(), stdout);
        return 0;
    }
    // The match is exact and case-sensitive: ".svg" selects SVG, and another extension, or none,
    // gets a PNG. The scale applies to the PNG alone.
    const auto drawn = invocation.output.extension() == ".svg"
                           ? (*drawing)->writeSvg(laidOut, invocation.output)
                           : (*drawing)->writePng(laidOut, invocation.scale, invocation.output);
    if (!drawn) {
        reportProblem(program, describe(drawn.error()));
        return EX_IOERR;
    }
    return 0;
}

std::string entryJson(Date date, const EntryFacts& facts) {
    boost::json::object object;
    object["date"] = writeMoment(date);
    addFacts(object, facts);
    return boost::json::serialize(object);
}

std::string timelineJson(const std::vector<Date>& dates, const TimelineReloadPolicy& policy,
                         const EntryFacts& facts) {
    boost::json::object object;
    boost::json::array entries;
    for (Date date : dates) entries.emplace_back(writeMoment(date));
    object["entries"] = std::move(entries);
    // Other policies, and an `after` without a date, still write the key, as null, so a reader
    // finds "reloadAfter" in either case.
    if (policy.kind == TimelineReloadPolicy::Kind::after && policy.date) {
        object["reloadAfter"] = writeMoment(*policy.date);
    } else {
        object["reloadAfter"] = nullptr;
    }
    addFacts(object, facts);
    return boost::json::serialize(object);
}

std::string galleryJson(std::string_view kind, std::string_view displayNameKey,
                        std::string_view descriptionKey, const std::vector<WidgetFamily>& families,
                        const std::vector<std::string>& preferredLanguages) {
    // The gallery speaks the user's language.
    const std::shared_ptr<const Bundle> resources = Bundle::main();
    boost::json::object object;
    object["kind"] = boost::json::string(kind);
    object["displayName"] =
        boost::json::string(widgetText(*resources, displayNameKey, preferredLanguages));
    object["description"] =
        boost::json::string(widgetText(*resources, descriptionKey, preferredLanguages));
    boost::json::array offered;
    for (WidgetFamily family : families) offered.emplace_back(boost::json::string(name(family)));
    object["families"] = std::move(offered);
    return boost::json::serialize(object);
}

}  // namespace oru::service
