// Runs the real oru-widget-bridge executable against a temporary data directory.

#include "model/WidgetConfig.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/widgetkit/WidgetCenter.hpp"

#include "support/Documents.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace oru {
namespace {

using namespace std::chrono_literals;
using testing::permissionsOf;
using testing::readFile;
using testing::writeFile;

class BridgeCommand : public ::testing::Test {
protected:
    testing::TemporaryDirectory directory;
    std::filesystem::path dataHome = directory / "home" / "data" / "nested";
    std::filesystem::path runtimeDir = directory / "run";
    std::filesystem::path snapshotPath = dataHome / WidgetConfig::appGroup / "quota.json";

    testing::Finished bridge(std::string_view input, std::vector<std::string> arguments = {}) {
        return testing::runProgram(ORU_BRIDGE_EXECUTABLE, arguments,
                                   {{"XDG_DATA_HOME", dataHome.string()},
                                    {"XDG_RUNTIME_DIR", runtimeDir.string()},
                                    {"HOME", (directory / "home").string()}},
                                   input);
    }
};

const std::string document = "{ \"hostCount\": 2,\n\t\"reports\": [], \"unknown\": {\"k\": [1e400]},"
                             "\"updatedAt\": 1767225600000.0 }\n";

TEST_F(BridgeCommand, StoresTheDocumentByteForByteInCreatedDirectories) {
    auto run = bridge(document);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(readFile(snapshotPath), document);
    EXPECT_EQ(permissionsOf(snapshotPath), 0600U);
}

TEST_F(BridgeCommand, MakesAnOlderFileOwnerOnly) {
    writeFile(snapshotPath, "old");
    ASSERT_EQ(::chmod(snapshotPath.c_str(), 0644), 0);
    EXPECT_EQ(bridge(document).exitStatus, 0);
    EXPECT_EQ(readFile(snapshotPath), document);
    EXPECT_EQ(permissionsOf(snapshotPath), 0600U);
}

TEST_F(BridgeCommand, IgnoresItsArguments) {
    auto run = bridge(document, {"--help", "-", "/etc/passwd"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(readFile(snapshotPath), document);
}

TEST_F(BridgeCommand, StoresAnInputOfExactlyTheBound) {
    const std::string largest = testing::paddedDocument(2'000'000);
    EXPECT_EQ(bridge(largest).exitStatus, 0);
    EXPECT_EQ(readFile(snapshotPath), largest);
}

TEST_F(BridgeCommand, FailuresReportOnceAndLeaveTheStoredFileIntact) {
    const std::string previous = testing::minimalDocument;
    const struct {
        const char* name;
        std::string input;
        const char* reportMentions;
    } cases[] = {
        {"too large", testing::paddedDocument(2'000'001), "(NSCocoaErrorDomain error 263)"},
        {"far too large", testing::paddedDocument(20'000'000), "20000000 bytes"},
        {"empty", "", "not valid JSON"},
        {"malformed", "{\"updatedAt\": ", "not valid JSON"},
        {"missing key", R"({"updatedAt":0,"reports":[]})", "missing key at hostCount"},
        {"wrong type", R"({"updatedAt":"0","reports":[],"hostCount":0})", "wrong type at updatedAt"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        writeFile(snapshotPath, previous);
        auto run = bridge(given.input);
        EXPECT_EQ(run.exitStatus, 65);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_NE(run.standardError.find(given.reportMentions), std::string::npos)
            << run.standardError;
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
        EXPECT_EQ(readFile(snapshotPath), previous);
    }
}

TEST_F(BridgeCommand, ReportsAContainerThatCannotBeCreated) {
    writeFile(directory / "home" / "data", "a file where a directory belongs");
    auto run = bridge(document);
    EXPECT_EQ(run.exitStatus, 74);
    EXPECT_NE(run.standardError.find("NSPOSIXErrorDomain"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFile(directory / "home" / "data"), "a file where a directory belongs");
}

TEST_F(BridgeCommand, AsksTheWidgetServiceToReload) {
    std::filesystem::create_directory(runtimeDir);
    auto socket = platform::reloadSocketPath(platform::UserDirectories{.runtimeDir = runtimeDir},
                                             WidgetConfig::appGroup);
    auto listener = platform::ReloadRequestListener::bind(*socket);
    ASSERT_TRUE(listener.has_value()) << listener.error().description;

    EXPECT_EQ(bridge(R"({"updatedAt":0,"reports":[]})").exitStatus, 65);
    EXPECT_EQ(listener->receive(100ms), std::nullopt) << "a failed run requested a reload";

    EXPECT_EQ(bridge(document).exitStatus, 0);
    EXPECT_EQ(listener->receive(5s), "OruQuota");
}

}  // namespace
}  // namespace oru
