#pragma once

// A timeline with the type of its entries put aside: the one form in which the widget service
// holds what a provider answered. It keeps the entries themselves, shared and never copied,
// with the widget's functions that turn an entry into a view and into a summary, and hands out
// what the service needs: the entries' dates and the reload policy for its schedule, an entry's
// view or summary for a rendering environment, and whether two entries show the same.
//
// Copies share the entries: a copy is as cheap as a pointer's, and stays valid however long it
// is kept.

#include "platform/foundation/Date.hpp"
#include "platform/views/View.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "platform/widgetkit/WidgetAlerts.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace oru::platform {

class AnyTimeline {
public:
    // A widget's functions from an entry to its view, its summary and its alerts; an empty
    // function: the widget offers none.
    template <class Entry>
    using Content = std::function<views::View(const Entry&, const WidgetRenderingEnvironment&)>;
    template <class Entry>
    using Summary = std::function<WidgetSummary(const Entry&, const WidgetRenderingEnvironment&,
                                                const SummaryRequest&)>;
    template <class Entry>
    using Alerts = std::function<WidgetAlerts(const Entry&, const WidgetRenderingEnvironment&,
                                              const AlertRequest&)>;

    // No entries; asks again at once (see `TimelineSchedule`).
    AnyTimeline() = default;

    template <TimelineEntry Entry>
    AnyTimeline(Timeline<Entry> timeline, Content<Entry> content, Summary<Entry> summary = {},
                Alerts<Entry> alerts = {})
        : policy_(timeline.policy) {
        dates_.reserve(timeline.entries.size());
        for (const Entry& entry : timeline.entries) dates_.push_back(entry.date);
        entries_ = std::make_shared<const Entries<Entry>>(
            std::move(timeline.entries), std::move(content), std::move(summary), std::move(alerts));
    }

    // The entries' dates, ascending.
    [[nodiscard]] const std::vector<Date>& entryDates() const { return dates_; }
    [[nodiscard]] const TimelineReloadPolicy& policy() const { return policy_; }

    // The view of the entry at `index` (< the number of dates); an empty group when the widget
    // gave no content.
    [[nodiscard]] views::View view(std::size_t index,
                                   const WidgetRenderingEnvironment& environment) const {
        return entries_ ? entries_->view(index, environment) : views::Group({});
    }

    // The entry at `index` in a few words, as `request` asks; none when the widget offers no
    // text form.
    [[nodiscard]] std::optional<WidgetSummary> summary(
        std::size_t index, const WidgetRenderingEnvironment& environment,
        const SummaryRequest& request) const {
        return entries_ ? entries_->summary(index, environment, request) : std::nullopt;
    }

    // What the entry at `index` warns of, as `request` asks; none when the widget warns of
    // nothing.
    [[nodiscard]] std::optional<WidgetAlerts> alerts(std::size_t index,
                                                     const WidgetRenderingEnvironment& environment,
                                                     const AlertRequest& request) const {
        return entries_ ? entries_->alerts(index, environment, request) : std::nullopt;
    }

    // Whether the entry at `index` shows what the entry at `otherIndex` of `other` shows, their
    // dates apart. Entries of another type, or of a type without equality, never do.
    [[nodiscard]] bool sameContent(std::size_t index, const AnyTimeline& other,
                                   std::size_t otherIndex) const {
        return entries_ && other.entries_ &&
               entries_->sameContent(index, *other.entries_, otherIndex);
    }

private:
    struct AnyEntries {
        virtual ~AnyEntries() = default;
        virtual views::View view(std::size_t, const WidgetRenderingEnvironment&) const = 0;
        virtual std::optional<WidgetSummary> summary(std::size_t, const WidgetRenderingEnvironment&,
                                                     const SummaryRequest&) const = 0;
        virtual std::optional<WidgetAlerts> alerts(std::size_t, const WidgetRenderingEnvironment&,
                                                   const AlertRequest&) const = 0;
        virtual bool sameContent(std::size_t, const AnyEntries&, std::size_t) const = 0;
    };

    template <class Entry>
    struct Entries final : AnyEntries {
        Entries(std::vector<Entry> given, Content<Entry> draw, Summary<Entry> say,
                Alerts<Entry> warn)
            : entries(std::move(given)),
              content(std::move(draw)),
              summarize(std::move(say)),
              gauge(std::move(warn)) {}

        views::View view(std::size_t index,
                         const WidgetRenderingEnvironment& environment) const override {
            return content ? content(entries.at(index), environment) : views::Group({});
        }

        std::optional<WidgetSummary> summary(std::size_t index,
                                             const WidgetRenderingEnvironment& environment,
                                             const SummaryRequest& request) const override {
            if (!summarize) return std::nullopt;
            return summarize(entries.at(index), environment, request);
        }

        std::optional<WidgetAlerts> alerts(std::size_t index,
                                           const WidgetRenderingEnvironment& environment,
                                           const AlertRequest& request) const override {
            if (!gauge) return std::nullopt;
            return gauge(entries.at(index), environment, request);
        }

        bool sameContent(std::size_t index, const AnyEntries& other,
                         std::size_t otherIndex) const override {
            const auto* others = dynamic_cast<const Entries*>(&other);
            if (others == nullptr) return false;
            if constexpr (std::equality_comparable<Entry> &&
                          requires(Entry moved, const Entry& given) { moved.date = given.date; }) {
                const Entry& theirs = others->entries.at(otherIndex);
                Entry moved = entries.at(index);
                moved.date = theirs.date;
                return moved == theirs;
            } else {
                return false;
            }
        }

        std::vector<Entry> entries;
        Content<Entry> content;
        Summary<Entry> summarize;
        Alerts<Entry> gauge;
    };

    std::vector<Date> dates_;
    TimelineReloadPolicy policy_;
    std::shared_ptr<const AnyEntries> entries_;
};

}  // namespace oru::platform
