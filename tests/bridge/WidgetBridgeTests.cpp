/*
 * Runs WidgetBridge::main against real files in a temporary directory and checks the result it
 * returns, the bytes and permissions left on disk, and the reload requests. The fixture's run()
 * turns a string into an open descriptor and hands it over with a file manager that can fail at
 * one chosen step and a widget center that records instead of reloading. The tests then compare
 * the outcome with the file at snapshotPath and the recorded kinds. A test that needs an earlier
 * snapshot in place has to write it before it calls run().
 */
#include "bridge/WidgetBridge.hpp"

#include "model/SnapshotStore.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/foundation/DefaultFileManager.hpp"

#include "support/Documents.hpp"
#include "support/RecordedDocuments.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oru {
namespace {

using testing::readFile;
using testing::writeFile;

enum class Step { none, containerLookup, createDirectory, write, setPermissions };

// The real file manager, rooted in a test directory, with one step made to fail.
class FailingFileManager final : public platform::FileManager {
public:
    FailingFileManager(const std::filesystem::path& dataHome, Step failing)
        : real_(platform::UserDirectories{.dataHome = dataHome}), failing_(failing) {}

    // Static so that the table of failures can name the very error the manager returns. Its domain
    // and code differ from the Cocoa errors expected elsewhere, so a match shows that the error
    // was passed on unchanged.
    static platform::Error injected() {
        return platform::Error{"Injected", 99, "injected failure"};
    }

    platform::Result<std::filesystem::path> containerURL(std::string_view group) const override {
        // This step does not return injected(). The lookup goes to a real manager that was given
        // no directories, so the caller meets the genuine lookup error, which the table below
        // expects as code 513 and not 99.
        if (failing_ == Step::containerLookup) {
            return platform::DefaultFileManager(platform::UserDirectories{}).containerURL(group);
        }
        return real_.containerURL(group);
    }
    platform::Result<void> createDirectory(const std::filesystem::path& path,
                                           bool all) const override {
        if (failing_ == Step::createDirectory) return std::unexpected(injected());
        return real_.createDirectory(path, all);
    }
    platform::Result<std::string> contentsOfFile(const std::filesystem::path& path,
                                                 std::size_t limit) const override {
        return real_.contentsOfFile(path, limit);
    }
    platform::Result<void> writeAtomically(std::string_view bytes,
                                           const std::filesystem::path& path) const override {
        if (failing_ == Step::write) return std::unexpected(injected());
        return real_.writeAtomically(bytes, path);
    }
    platform::Result<void> setPosixPermissions(mode_t mode,
                                               const std::filesystem::path& path) const override {
        if (failing_ == Step::setPermissions) return std::unexpected(injected());
        return real_.setPosixPermissions(mode, path);
    }

private:
    platform::DefaultFileManager real_;
    Step failing_;
};

class RecordingWidgetCenter final : public platform::WidgetCenter {
public:
    // Copies the kind into a string of its own, because the view may not outlive the call.
    void reloadTimelines(std::string_view kind) const override { kinds.emplace_back(kind); }
    // Mutable because the interface declares reloadTimelines const, yet the call has to be
    // recorded.
    mutable std::vector<std::string> kinds;
};

class WidgetBridgeTest : public ::testing::Test {
protected:
    testing::TemporaryDirectory directory;
    // Has to be declared after directory, from which it is initialized. The "data" part must match
    // the data home that run() gives the file manager, or the tests would look at a file the
    // bridge never writes.
    std::filesystem::path snapshotPath = directory / "data" / WidgetConfig::appGroup / "quota.json";
    RecordingWidgetCenter widgetCenter;

    // Runs the bridge once on the given input. The file manager lasts for this call alone, while
    // widgetCenter belongs to the fixture, so its records add up over several runs until a test
    // clears them.
    std::expected<void, BridgeError> run(std::string_view input, Step failing = Step::none) {
        testing::recordDocument(input);
        writeFile(directory / "input", input);
        // The descriptor has to stay open until main has returned, since the bridge reads its
        // input through the handle built on it.
        int fd = ::open((directory / "input").c_str(), O_RDONLY);
        platform::FileHandle standardInput(fd);
        FailingFileManager files(directory / "data", failing);
        auto outcome = WidgetBridge::main({standardInput, files, widgetCenter});
        ::close(fd);
        return outcome;
    }
};

TEST_F(WidgetBridgeTest, StoresTheInputUnchangedAndRequestsOneReload) {
    // The odd spacing, the key order and 1.0e0 would hardly survive parsing and writing out again,
    // so equality below shows that the input bytes themselves were stored.
    const std::string document =
        R"( { "hostCount" : 1.0e0, "x":[], "reports":[] ,"updatedAt":2 } )";
    ASSERT_TRUE(run(document).has_value());
    EXPECT_EQ(readFile(snapshotPath), document);
    EXPECT_EQ(testing::permissionsOf(snapshotPath), 0600U);
    // Comparing the whole vector checks the kind and the count together: a second reload would
    // fail as surely as none.
    EXPECT_EQ(widgetCenter.kinds, std::vector<std::string>{"OruQuota"});
}

TEST_F(WidgetBridgeTest, EachFailureEndsTheRunWithItsErrorAndLeavesTheFileAsItWas) {
    // The two documents differ in updatedAt, 1 against 2, so the file's content tells which of
    // them is stored after a run.
    const std::string previous = R"({"updatedAt":1,"reports":[],"hostCount":0})";
    const std::string next = R"({"updatedAt":2,"reports":[],"hostCount":0})";
    // The message stays empty because the loop compares only domain and code.
    const platform::Error tooLarge{"NSCocoaErrorDomain", 263, ""};
    const platform::Error noLocation{"NSCocoaErrorDomain", 513, ""};
    const struct {
        const char* name;
        std::string input;
        Step failing;
        std::optional<platform::Error> error;  // none: a rejection of the document
        // A reference, so the string it is bound to must outlive the table. Each case names
        // previous, as no failure may replace the stored file.
        const std::string& fileAfterwards;
        // Input that is too large, empty or malformed gives 65, and a failing file step gives 74.
        // The kind of error alone does not decide it: the size error is a platform::Error like the
        // file errors, yet gives 65.
        int exitStatus;
    } cases[] = {
        {"input over the bound", testing::paddedDocument(snapshotSizeBound + 1), Step::none,
         tooLarge, previous, 65},
        {"empty input", "", Step::none, std::nullopt, previous, 65},
        {"not a snapshot", R"({"updatedAt":2,"reports":[]})", Step::none, std::nullopt, previous,
         65},
        {"no container", next, Step::containerLookup, noLocation, previous, 74},
        {"directory not created", next, Step::createDirectory, FailingFileManager::injected(),
         previous, 74},
        {"write failed", next, Step::write, FailingFileManager::injected(), previous, 74},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // The cases share one fixture, so the stored file and the recorded reloads are reset
        // before each run. Otherwise one case's leftovers could decide the next.
        writeFile(snapshotPath, previous);
        widgetCenter.kinds.clear();

        auto outcome = run(given.input, given.failing);
        EXPECT_FALSE(outcome.has_value());
        // Reading error() from an outcome that holds a value is undefined, so a case that wrongly
        // succeeds is reported and then left.
        if (outcome) continue;
        if (given.error) {
            // get_if gives null when the error is a rejection instead. The check below reports
            // that and lets the remaining cases run.
            const auto* error = std::get_if<platform::Error>(&outcome.error());
            EXPECT_NE(error, nullptr) << describe(outcome.error());
            if (error != nullptr) {
                EXPECT_EQ(error->domain, given.error->domain);
                EXPECT_EQ(error->code, given.error->code);
            }
        } else {
            EXPECT_TRUE(std::holds_alternative<SnapshotRejection>(outcome.error()));
        }
        EXPECT_EQ(exitStatus(outcome.error()), given.exitStatus);
        EXPECT_EQ(readFile(snapshotPath), given.fileAfterwards);
        EXPECT_TRUE(widgetCenter.kinds.empty());
    }
}

// The stored file is owner-only from the write itself: nothing is set by path after the
// rename, where a failure would report a stored snapshot as not stored and send no reload.
TEST_F(WidgetBridgeTest, NeedsNoStepAfterTheWriteToMakeTheFileOwnerOnly) {
    const std::string document = R"({"updatedAt":2,"reports":[],"hostCount":0})";
    writeFile(snapshotPath, "old");
    // Starts from a file that others can read, so the 0600 found at the end cannot simply be what
    // was there before.
    ASSERT_EQ(::chmod(snapshotPath.c_str(), 0644), 0);
    const auto outcome = run(document, Step::setPermissions);
    // The streamed description is evaluated only when the assertion fails, so error() is not
    // touched on success.
    ASSERT_TRUE(outcome.has_value()) << describe(outcome.error());
    EXPECT_EQ(readFile(snapshotPath), document);
    EXPECT_EQ(testing::permissionsOf(snapshotPath), 0600U);
    EXPECT_EQ(widgetCenter.kinds, std::vector<std::string>{"OruQuota"});
}

// Together with the case of one byte more in the table above, this fixes the bound as inclusive.
TEST_F(WidgetBridgeTest, AcceptsAnInputOfExactlyTheBound) {
    const std::string document = testing::paddedDocument(snapshotSizeBound);
    ASSERT_TRUE(run(document).has_value());
    EXPECT_EQ(readFile(snapshotPath), document);
}

TEST(WidgetBridgeErrors, NameTheirDomainAndCode) {
    const BridgeError tooLarge =
        platform::FileError::make(platform::FileError::fileReadTooLarge, "too large");
    EXPECT_EQ(describe(tooLarge), "too large (NSCocoaErrorDomain error 263)");
    const BridgeError rejected = SnapshotRejection{RejectionKind::missingKey, "hostCount"};
    EXPECT_EQ(describe(rejected), "not a snapshot document: missing key at hostCount");
}

}  // namespace
}  // namespace oru
