/*
 * Checks the blank snapshot that QuotaSnapshot::empty() returns: its field values, its
 * independence from changes made to an earlier result, and its use from several threads at once.
 */
#include "model/QuotaSnapshot.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace oru {
namespace {

TEST(QuotaSnapshot, EmptyStandsForNoData) {
    const QuotaSnapshot empty = QuotaSnapshot::empty();
    EXPECT_EQ(empty.updatedAt, 0);
    EXPECT_EQ(empty.pinnedId, std::nullopt);
    EXPECT_TRUE(empty.reports.empty());
    EXPECT_EQ(empty.hostCount, 0);
    EXPECT_EQ(empty.locale, std::nullopt);
    EXPECT_EQ(empty.pinNotice, std::nullopt);
}

TEST(QuotaSnapshot, EveryUserOfEmptyGetsItsOwnCopy) {
    QuotaSnapshot first = QuotaSnapshot::empty();
    first.locale = "fr";
    first.reports.push_back(QuotaReport{.id = "r"});
    EXPECT_EQ(QuotaSnapshot::empty().locale, std::nullopt);
    EXPECT_TRUE(QuotaSnapshot::empty().reports.empty());
}

TEST(QuotaSnapshot, EmptyIsSafeUnderConcurrentFirstUse) {
    // Each test runs in a process of its own, so this is the first use.
    std::vector<QuotaSnapshot> seen(8);
    std::vector<std::jthread> threads;
    for (auto& slot : seen) {
        // Each thread writes to its own element and the vector is not resized meanwhile, so the
        // slots need no lock.
        threads.emplace_back([&slot] { slot = QuotaSnapshot::empty(); });
    }
    // Destroying a jthread joins it, so all slots are written before they are compared.
    threads.clear();
    for (const auto& snapshot : seen) EXPECT_EQ(snapshot, seen.front());
}

}  // namespace
}  // namespace oru
