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

namespace oru {

struct QuotaColumn {
    // The remaining figure's font size: full, and in the medium widget's compact columns.
    static constexpr double figureSize = 30;
    static constexpr double compactFigureSize = 26;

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
    [[nodiscard]] platform::views::View secondary(std::string text,
                                                  platform::views::TextStyle style) const;
};

// The placeholder dash: a localizable key, so the widget's tables may give it another form.
platform::views::View placeholderDash();

}  // namespace oru
