#pragma once

// The snapshot documents that the reader's and the bridge's tests read, kept for checks that
// run the same cases outside these tests: tests/schema judges each one with the snapshot
// schema and with the real bridge, which must agree. Nothing is kept unless
// ORU_RECORD_DOCUMENTS names a folder; then each document is written there once, as
// "<test>-<hash of its bytes>.json", its bytes unchanged.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace oru::testing {

inline void recordDocument(std::string_view document) {
    const char* folder = std::getenv("ORU_RECORD_DOCUMENTS");
    if (folder == nullptr || *folder == '\0') return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test == nullptr ? std::string("outside-a-test")
                                       : std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        if (c == '/') c = '~';  // parameterised tests: "Suite/Cases.Test/Case"
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string_view>{}(document));
    const std::filesystem::path path =
        std::filesystem::path(folder) / (name + "-" + hash + ".json");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(document.data(), static_cast<std::streamsize>(document.size()));
    out.close();
    if (!out) ADD_FAILURE() << "could not record the document in " << path;
}

}  // namespace oru::testing
