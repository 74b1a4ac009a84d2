#pragma once

#include <string_view>

namespace oru {

// Whether two UTF-8 texts hold the same characters under Unicode canonical equivalence: a
// precomposed letter equals its decomposed form. No case folding, no trimming.
bool canonicallyEqual(std::string_view first, std::string_view second);

}  // namespace oru
