#pragma once

// Snapshot documents that several tests share.

#include <chrono>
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

// A document whose reports are `count` zeros: an array that announces far more elements than
// could ever be reports, and whose first element is already no report.
inline std::string reportsOfZeros(std::size_t count) {
    std::string zeros;
    for (std::size_t index = 0; index < count; ++index) zeros += index == 0 ? "0" : ",0";
    return R"({"updatedAt":0,"reports":[)" + zeros + R"(],"hostCount":0})";
}

// A snapshot of one available report, updated at `updatedAt` (milliseconds since 1970), whose
// only window has `usedPct` used: what the widget shows changes with either.
inline std::string oneReportDocument(long long updatedAt, int usedPct) {
    return R"({"updatedAt":)" + std::to_string(updatedAt) +
           R"(,"hostCount":1,"reports":[{"id":"studio/alpha","hostName":"studio",)"
           R"("providerName":"Alpha","status":"available","balances":[],)"
           R"("windows":[{"id":"5h","label":"5 hours","usedPct":)" +
           std::to_string(usedPct) + "}]}]}";
}

// The real moment, in milliseconds since 1970, as snapshots write it.
inline long long millisecondsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace oru::testing
