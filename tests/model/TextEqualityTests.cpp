#include "model/TextEquality.hpp"

#include <gtest/gtest.h>

namespace oru {
namespace {

TEST(TextEquality, CanonicalEquivalenceWithoutFoldingOrTrimming) {
    const struct {
        const char* first;
        const char* second;
        bool equal;
    } cases[] = {
        {"studio/alpha", "studio/alpha", true},
        {"", "", true},
        {"caf\xC3\xA9", "cafe\xCC\x81", true},             // precomposed and decomposed é
        {"\xE1\xB9\xA9", "s\xCC\xA3\xCC\x87", true},       // ṩ: one character, two marks
        {"s\xCC\xA3\xCC\x87", "s\xCC\x87\xCC\xA3", true},  // combining marks in either order
        {"\xE2\x84\xAB", "\xC3\x85", true},                // angstrom sign and Å
        {"Alpha", "alpha", false},                         // no case folding
        {"alpha ", "alpha", false},                        // no trimming
        {"\xEF\xAC\x81", "fi", false},                     // ligature: only compatibility-equal
        {"caf\xC3\xA9", "cafe", false},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.first << " vs " << given.second);
        EXPECT_EQ(canonicallyEqual(given.first, given.second), given.equal);
        EXPECT_EQ(canonicallyEqual(given.second, given.first), given.equal);
    }
}

}  // namespace
}  // namespace oru
