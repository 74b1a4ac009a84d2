#include "model/TextEquality.hpp"

#include <unicode/normlzr.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace oru {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool canonicallyEqual(std::string_view first, std::string_view second) {
    // Identical bytes are equal, and ASCII has no other canonical form, so most comparisons
    // never reach the normaliser.
    if (first == second) return true;
    if (isAscii(first) && isAscii(second)) return false;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order =
        icu::Normalizer::compare(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                     first.data(), static_cast<int32_t>(first.size()))),
                                 icu::UnicodeString::fromUTF8(icu::StringPiece(
                                     second.data(), static_cast<int32_t>(second.size()))),
                                 0, status);
    return U_SUCCESS(status) && order == 0;
}

}  // namespace oru
