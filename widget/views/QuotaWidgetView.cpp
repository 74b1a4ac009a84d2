/*
 * Builds the widget's view tree for one timeline entry. body gathers rows from top to bottom, a
 * header in the medium size and then the report columns or the empty state, and a final stack
 * gives them their shared locale, direction, colours and click target. The strings and the palette
 * are made once and handed to each column, so that the columns agree in language and appearance.
 */
#include "widget/views/QuotaWidgetView.hpp"

#include "model/QuotaState.hpp"
#include "widget/views/QuotaColumn.hpp"

namespace oru {

namespace views = oru::platform::views;
using views::TextStyle;

QuotaWidgetStrings widgetStrings(const QuotaEntry& entry,
                                 const platform::WidgetRenderingEnvironment& environment) {
    return QuotaWidgetStrings(entry.snapshot().locale, environment.mainBundle,
                              environment.preferredLanguages);
}

views::View QuotaWidgetView::body(const platform::WidgetRenderingEnvironment& environment) const {
    const QuotaPalette palette{environment.colorScheme, environment.colorSchemeContrast};
    const QuotaWidgetStrings strings = widgetStrings(entry, environment);

    const bool medium = environment.widgetFamily == platform::WidgetFamily::systemMedium;
    // The two flags are not opposites: a size that is neither small nor medium gets up to two
    // columns, but no header and no compact figures.
    const bool small = environment.widgetFamily == platform::WidgetFamily::systemSmall;
    const std::size_t limit = small ? 1 : 2;
    const std::vector<QuotaReport> shown = entry.snapshot().selectedReports(limit);

    std::vector<views::View> rows;
    if (medium) {
        // "ORU" and the title on one baseline, whatever the title's script and its font's
        // height.
        rows.push_back(views::HStack(
            views::VerticalAlignment::firstTextBaseline, std::nullopt,
            {views::Label(views::LocalizedStringKey{"ORU"}, "command")
                 .font(
                     views::Font::system(TextStyle::caption).withWeight(views::FontWeight::medium)),
             views::Spacer(),
             views::Text(strings.text("title"))
                 .font(views::Font::system(TextStyle::caption2))
                 .foregroundStyle(palette.color(Colors::secondaryText))}));
    }
    if (!shown.empty()) {
        // Top alignment keeps the columns' first lines level when one column is taller than the
        // other.
        rows.push_back(views::HStack(views::VerticalAlignment::top, columnGap,
                                     views::ForEach(
                                         shown, [](const QuotaReport& report) { return report.id; },
                                         [&](const QuotaReport& report) {
                                             // A column does not receive the snapshot, so its
                                             // staleness is worked out here and passed as a plain
                                             // flag, at the same date the column uses for its own
                                             // times.
                                             return QuotaColumn{
                                                 .report = report,
                                                 .date = entry.date,
                                                 .stale =
                                                     isStale(entry.snapshot(), report, entry.date),
                                                 .compact = medium,
                                                 .strings = strings,
                                                 .palette = palette,
                                                 .timeZone = environment.timeZone,
                                             }
                                                 .body();
                                         })));
    } else {
        // The texts stand at the leading edge of the whole width inside the inset, however
        // short they are.
        const views::FlexibleFrame leadingEdge{.maxWidth = views::infinity,
                                               .alignment = views::Alignment::leading()};
        // The message is a key, not finished text; strings.text turns it into words below.
        const std::string message = entry.snapshot().emptyMessage(entry.date);
        // This spacer and the one after the texts share the free height, which centres the two
        // lines vertically.
        rows.push_back(views::Spacer());
        rows.push_back(views::Text(strings.text(message))
                           .font(views::Font::system(TextStyle::headline))
                           .frame(leadingEdge));
        rows.push_back(views::Text(strings.text("openPanel"))
                           .font(views::Font::system(TextStyle::caption))
                           .foregroundStyle(palette.color(Colors::secondaryText))
                           .frame(leadingEdge));
        rows.push_back(views::Spacer());
    }

    // The direction follows the language of the strings, not the user's settings: a snapshot in
    // Arabic reads from right to left for an English user too, and the leading edge is then the
    // right one.
    const bool rightToLeft = platform::Locale::characterDirection(strings.locale.languageCode()) ==
                             platform::LanguageDirection::rightToLeft;
    // The locale and the bundle are set on the whole stack so that localizable keys inside it,
    // such as the header's label, are looked up with the same language and resources as the texts
    // from strings. The primary colour is the default for texts that set none of their own.
    return views::VStack(views::HorizontalAlignment::leading, rowSpacing, std::move(rows))
        .padding(views::EdgeInsets::all(inset))
        .foregroundStyle(palette.color(Colors::primaryText))
        .locale(strings.locale)
        .layoutDirection(rightToLeft ? views::LayoutDirection::rightToLeft
                                     : views::LayoutDirection::leftToRight)
        .bundle(strings.bundle)
        .containerBackground(palette.color(Colors::widgetBackground))
        .widgetURL(std::string(widgetURL));
}

}  // namespace oru
