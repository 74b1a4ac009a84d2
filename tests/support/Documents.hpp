#pragma once

// Snapshot documents that several tests share.

#include <cstddef>
#include <string>

namespace oru::testing {

inline const std::string minimalDocument = R"({"updatedAt":0,"reports":[],"hostCount":0})";

// A valid document of exactly `size` bytes: the minimal document padded with spaces.
inline std::string paddedDocument(std::size_t size) {
    std::string document = minimalDocument;
    document.resize(size, ' ');
    return document;
}

}  // namespace oru::testing
