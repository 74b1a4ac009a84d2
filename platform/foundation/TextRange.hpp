#pragma once

// A part of a UTF-8 text, as byte offsets: from `begin` up to, not including, `end`.

#include <cstddef>

namespace oru::platform {

struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    [[nodiscard]] std::size_t size() const { return end - begin; }

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

}  // namespace oru::platform
