#include "platform/widgetkit/WidgetMain.hpp"

#include "platform/foundation/ISO8601DateFormatter.hpp"

#include <boost/json.hpp>

#include <span>

namespace platform::detail {
namespace {

// RFC 3339, with or without a fractional second.
std::optional<Date> readMoment(std::string_view text) {
    const ISO8601DateFormatter fractional{ISO8601DateFormatter::internetDateTimeWithFractionalSeconds};
    if (auto moment = fractional.date(text)) return moment;
    return ISO8601DateFormatter{ISO8601DateFormatter::internetDateTime}.date(text);
}

// UTC with milliseconds, such as "2026-01-01T00:01:00.000Z".
boost::json::string writeMoment(Date moment) {
    const ISO8601DateFormatter formatter{ISO8601DateFormatter::internetDateTimeWithFractionalSeconds};
    return boost::json::string(formatter.string(moment));
}

void addFacts(boost::json::object& object, const EntryFacts& facts) {
    for (const auto& [name, texts] : facts) {
        boost::json::array list;
        for (const std::string& text : texts) list.emplace_back(text);
        object[name] = std::move(list);
    }
}

}  // namespace

std::expected<Invocation, std::string> parseCommandLine(int argc, const char* const* argv) {
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    Invocation invocation;
    if (arguments.size() < 2) return invocation;

    const std::string_view command = arguments[1];
    if (command == "--help" || command == "-h" || command == "help") {
        invocation.command = Command::help;
        return invocation;
    }
    if (command == "placeholder") {
        invocation.command = Command::placeholder;
    } else if (command == "snapshot") {
        invocation.command = Command::snapshot;
    } else if (command == "timeline") {
        invocation.command = Command::timeline;
    } else {
        return std::unexpected("unknown command \"" + std::string(command) + "\"");
    }

    for (std::size_t at = 2; at < arguments.size(); ++at) {
        const std::string_view option = arguments[at];
        if (option == "--help" || option == "-h") {
            invocation.command = Command::help;
            return invocation;
        }
        if (option != "--now") {
            return std::unexpected("unknown option \"" + std::string(option) + "\"");
        }
        if (++at == arguments.size()) return std::unexpected(std::string("--now needs a moment"));
        invocation.now = readMoment(arguments[at]);
        if (!invocation.now) {
            return std::unexpected("--now \"" + std::string(arguments[at]) +
                                   "\" is no RFC 3339 date-time, such as 2026-01-01T00:01:00Z");
        }
    }
    return invocation;
}

std::string usage(std::string_view program) {
    const std::string name(program);
    return "usage:\n"
           "  " + name + "                         run as the widget service (not yet available)\n"
           "  " + name + " placeholder [--now T]   print the placeholder entry\n"
           "  " + name + " snapshot [--now T]      print the current entry\n"
           "  " + name + " timeline [--now T]      print the timeline\n"
           "  " + name + " --help                  print this text\n"
           "T is an RFC 3339 date-time such as 2026-01-01T00:01:00Z; without --now the real\n"
           "moment is used. Entries print as JSON, moments in UTC with milliseconds.\n";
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
    if (policy.kind == TimelineReloadPolicy::Kind::after && policy.date) {
        object["reloadAfter"] = writeMoment(*policy.date);
    } else {
        object["reloadAfter"] = nullptr;
    }
    addFacts(object, facts);
    return boost::json::serialize(object);
}

int report(std::string_view program, const std::string& problem, int status) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 problem.c_str());
    return status;
}

}  // namespace platform::detail
