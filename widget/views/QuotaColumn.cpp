/*
 * Draws one report as a column: the provider and plan, the host below, then a section chosen by
 * the report's state. The body function builds the fixed rows and appends what statusSection
 * returns, which is either a short notice or the window or balance section. Shares and resets are
 * judged at the column's own date, not at the wall clock. balanceFigure is also used by the
 * alerts, so a balance reads the same in both places.
 */
#include "widget/views/QuotaColumn.hpp"

#include "model/QuotaState.hpp"
#include "platform/foundation/IsolatedText.hpp"
#include "widget/views/QuotaMeterStyle.hpp"

#include <cmath>
#include <limits>

namespace oru {

namespace views = oru::platform::views;
using views::TextStyle;

namespace {

constexpr double columnSpacing = 3;
constexpr double headerSpacing = 5;

// The added views are moved out one by one, so a section's views are not copied into the column.
void append(std::vector<views::View>& to, std::vector<views::View> more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The unit beside a balance: the two currency codes upper-cased, any other unit looked up as
// a key in the plural form of the amount's category ("1 token", "2 tokens"), and shown as
// written without an entry.
std::string unitLabel(const std::string& unit, std::string_view category,
                      const QuotaWidgetStrings& strings) {
    if (unit == "usd") return "USD";
    if (unit == "cny") return "CNY";
    return strings.pluralText(unit, category);
}

// A name from the snapshot (a provider, a plan, a host) as a text of its own direction: set
// apart, so that a name in Latin letters in a right-to-left widget, cut, ends with the
// ellipsis where it is read to end.
views::View name(const std::string& value) {
    const std::string isolated = platform::isolatedText(value);
    // The opening mark takes three bytes in UTF-8, as does the closing one. "Alpha" becomes 11
    // bytes, and the range from 3 to 8 covers the name alone, so shortening it leaves both marks
    // in place and the text stays isolated.
    constexpr std::size_t mark = std::string_view("\u2068").size();
    return views::Text(isolated, platform::TextRange{mark, isolated.size() - mark});
}

}  // namespace

views::View placeholderDash() {
    return views::Text(views::LocalizedStringKey{"\u2014"})
        .font(views::Font::system(TextStyle::largeTitle));
}

std::string remainingFigure(double remaining, const QuotaWidgetStrings& strings) {
    return strings.percent(remaining);
}

// Rounds to the nearest whole number, and a tie to the even one: 12.5 is halved to 6.25, rounded
// to 6 and doubled to 12, while 13.5 goes through 6.75 and 7 to 14. Plain std::round would make 13
// of 12.5 and differ from the percent text.
int remainingWholePercent(double remaining) {
    // A share is never more than 100 or less than 0 here, so the rounded value fits; a half
    // is exact in binary, so the tie is seen as the percent format sees it.
    const double nearest = std::abs(remaining - std::trunc(remaining)) == 0.5
                               ? 2 * std::round(remaining / 2)
                               : std::round(remaining);
    return static_cast<int>(nearest);
}

std::optional<BalanceFigure> balanceFigure(const QuotaBalance& balance,
                                           const QuotaWidgetStrings& strings) {
    // An unknown amount gives no figure, whereas a known zero is formatted like any other number.
    if (!balance.remaining) return std::nullopt;
    const platform::DecimalFormatStyle amount{
        .locale = strings.locale, .minimumFractionLength = 0, .maximumFractionLength = 2};
    // The plural category comes from the same format as the digits, so the unit's form agrees with
    // the number as it is written.
    return BalanceFigure{
        .amount = amount.format(*balance.remaining),
        .unit = unitLabel(balance.unit, amount.pluralCategory(*balance.remaining), strings)};
}

views::View QuotaColumn::asSecondary(views::View text, TextStyle style) const {
    return std::move(text)
        .font(views::Font::system(style))
        .foregroundStyle(palette.color(Colors::secondaryText));
}

views::View QuotaColumn::secondary(const ShortenableText& text, TextStyle style) const {
    // A text without a shortenable range is built plain, because the range may be read only when
    // it is present.
    return asSecondary(
        text.shortenable ? views::Text(text.text, *text.shortenable) : views::Text(text.text),
        style);
}

views::View QuotaColumn::secondary(std::string text, TextStyle style) const {
    return asSecondary(views::Text(std::move(text)), style);
}

views::View QuotaColumn::body() const {
    std::vector<views::View> header{
        name(report.providerName).font(views::Font::system(TextStyle::headline)).lineLimit(1)};
    if (report.plan) {
        header.push_back(asSecondary(name(*report.plan), TextStyle::caption2).lineLimit(1));
    }

    std::vector<views::View> rows{
        views::HStack(views::VerticalAlignment::center, headerSpacing, std::move(header)),
        asSecondary(name(report.hostName), TextStyle::caption2).lineLimit(1),
    };
    append(rows, statusSection());
    // The unbounded maximum width lets the column fill the width it is offered, with its rows kept
    // at the leading edge.
    return views::VStack(views::HorizontalAlignment::leading, columnSpacing, std::move(rows))
        .frame(views::FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                    .alignment = views::Alignment::leading()});
}

std::vector<views::View> QuotaColumn::statusSection() const {
    // The state decides alone which section is drawn, so a report that is stale shows none of its
    // old figures even if it still holds windows or balances.
    switch (quotaState(report, stale)) {
        case QuotaState::stale:
            return {placeholderDash(), secondary(strings.text("stale"), TextStyle::caption)};
        case QuotaState::unavailable:
            return {secondary(strings.text("unavailable"), TextStyle::caption)};
        case QuotaState::windows: return windowSection();
        case QuotaState::balance: return balanceSection();
        case QuotaState::noQuota: break;
    }
    // Reached from the noQuota case, and it also gives the function a result after a switch that
    // has no default.
    return {secondary(strings.text("noQuota"), TextStyle::caption2)};
}

// Needs at least one window, since front() on an empty vector is undefined; statusSection calls it
// only in the windows state. The first window gets the large figure and the meter, the second at
// most one line, and further ones are not drawn.
std::vector<views::View> QuotaColumn::windowSection() const {
    const QuotaWindow& window = report.windows.front();
    std::vector<views::View> children;

    // The share is asked for at the column's date and may be unknown. A dash and a notice then
    // take the place of figure and meter, so an unknown share is not mistaken for an empty one.
    if (const auto remaining = window.remaining(date)) {
        const ShortenableText source = strings.shortenableText(0, "sourceRemaining", window.label);
        const std::string figure = remainingFigure(*remaining, strings);
        // The style closure below copies the meter, because the view returned outlives this
        // function's locals.
        const QuotaMeterStyle meter{palette};
        children.push_back(views::Text(figure).font(
            views::Font::system(compact ? compactFigureSize : figureSize, views::FontWeight::medium,
                                views::FontDesign::rounded)
                .withMonospacedDigit()));
        children.push_back(secondary(source, TextStyle::caption2).lineLimit(1));
        // The bar carries the same label and figure as the texts above it, so assistive tools read
        // out what is seen.
        children.push_back(
            views::ProgressView(*remaining, meterTotal)
                .progressViewStyle([meter](const views::ProgressViewConfiguration& c) {
                    return meter.makeBody(c);
                })
                .accessibilityLabel(source.text)
                .accessibilityValue(figure));
    } else {
        children.push_back(placeholderDash());
        children.push_back(secondary(strings.text("remainingUnknown"), TextStyle::caption2));
    }

    const auto reset = window.resetDate();
    // The comparison is strict: with a reset at 12:00, a column dated 11:59 shows the time and one
    // dated 12:00 shows the waiting text. The timeline places an entry at such a reset, which is
    // when the text changes.
    if (reset && *reset > date) {
        const std::string moment =
            platform::DateFormatStyle::monthDayHourMinute(strings.locale, timeZone).format(*reset);
        children.push_back(
            secondary(strings.shortenableText(0, "resetsAt", moment), TextStyle::caption2)
                .lineLimit(1));
    } else {
        children.push_back(secondary(strings.text("waiting"), TextStyle::caption2));
    }

    if (report.windows.size() >= 2) {
        const QuotaWindow& second = report.windows[1];
        // If the second window's share is unknown its line is left out altogether, without a dash,
        // unlike the first window's.
        if (const auto remaining = second.remaining(date)) {
            children.push_back(secondary(strings.shortenableText(0, "sourceAmount", second.label,
                                                                 strings.percent(*remaining)),
                                         TextStyle::caption2)
                                   .lineLimit(1));
        }
    }
    return children;
}

// Needs at least one balance, for the same reason as the windows above, and draws only the first.
std::vector<views::View> QuotaColumn::balanceSection() const {
    const QuotaBalance& balance = report.balances.front();
    std::vector<views::View> children{
        views::Text(balance.label).font(views::Font::system(TextStyle::caption))};
    if (auto figure = balanceFigure(balance, strings)) {
        children.push_back(
            views::Text(std::move(figure->amount)).font(views::Font::system(TextStyle::title2)));
        children.push_back(secondary(std::move(figure->unit), TextStyle::caption2));
    } else {
        // The label stays above this notice, so the reader still sees which balance is unknown.
        children.push_back(views::Text(strings.text("balanceUnknown"))
                               .font(views::Font::system(TextStyle::caption)));
    }
    return children;
}

}  // namespace oru
