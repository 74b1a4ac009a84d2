#pragma once

// One report drawn as one column: a header line (provider and plan), a host line, then exactly
// one status case: stale data, an unavailable report, its first two windows, its first
// balance, or a note that it has no quota.

#include "model/QuotaReport.hpp"
#include "model/QuotaWidgetStrings.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/views/View.hpp"
#include "widget/views/QuotaPalette.hpp"

#include <optional>
#include <string>

namespace oru {

struct QuotaColumn {
    // The remaining figure's font size: full, and in the medium widget's compact columns.
    static constexpr double figureSize = 30;
    static constexpr double compactFigureSize = 26;
    // The meter's total: a window's share runs from 0 to 100.
    static constexpr double meterTotal = QuotaWindow::fullShare;

    QuotaReport report;
    platform::Date date;  // the entry's moment, never the wall clock
    bool stale = false;
    bool compact = false;
    QuotaWidgetStrings strings;
    QuotaPalette palette;
    // The zone reset moments are written in: the system's current one.
    platform::TimeZone timeZone;

    [[nodiscard]] platform::views::View body() const;

private:
    [[nodiscard]] std::vector<platform::views::View> statusSection() const;
    [[nodiscard]] std::vector<platform::views::View> windowSection() const;
    [[nodiscard]] std::vector<platform::views::View> balanceSection() const;
    // A text in the secondary text's colour, in `style`.
    [[nodiscard]] platform::views::View asSecondary(platform::views::View text,
                                                    platform::views::TextStyle style) const;
    [[nodiscard]] platform::views::View secondary(std::string text,
                                                  platform::views::TextStyle style) const;
    [[nodiscard]] platform::views::View secondary(const ShortenableText& text,
                                                  platform::views::TextStyle style) const;
};

// The placeholder dash: a localizable key, so the widget's tables may give it another form.
platform::views::View placeholderDash();

// A window's remaining share as the big figure writes it, such as "38%" for 37.5.
[[nodiscard]] std::string remainingFigure(double remaining, const QuotaWidgetStrings& strings);

// The whole number the big figure shows for a share: rounded to nearest, ties to even, as the
// figure's percent format rounds (12.5 gives 12, 37.5 gives 38).
[[nodiscard]] int remainingWholePercent(double remaining);

// A balance's amount and unit as the column writes them: the amount with up to two fraction
// digits in the locale's digits and grouping, the unit as its label in the amount's plural
// form.
struct BalanceFigure {
    std::string amount;
    std::string unit;
};

// None when the balance has no amount.
[[nodiscard]] std::optional<BalanceFigure> balanceFigure(const QuotaBalance& balance,
                                                         const QuotaWidgetStrings& strings);

}  // namespace oru
