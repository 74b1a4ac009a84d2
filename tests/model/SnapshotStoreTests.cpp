/*
 * Loads a quota snapshot from quota.json in the app group directory below a temporary data home.
 * Tests place a document there with writeFile and read it through the real file manager, so path
 * lookup, container checks, size bound and decoding run together. Loading reports no error: a file
 * that is refused gives the same value as QuotaSnapshot::empty(), and the failure tests compare
 * against that. The last test needs no fixture, as its file manager has no container.
 */
#include "model/QuotaSnapshot.hpp"
#include "model/SnapshotStore.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/foundation/DefaultFileManager.hpp"

#include "support/Documents.hpp"
#include "support/TemporaryDirectory.hpp"
#include "support/UntouchableFileManager.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace oru {
namespace {

using testing::paddedDocument;
using testing::writeFile;

class SnapshotStore : public ::testing::Test {
protected:
    // Declared first because the two members below are initialized from its path.
    testing::TemporaryDirectory home;
    platform::DefaultFileManager files{platform::UserDirectories{.dataHome = home.path()}};
    std::filesystem::path snapshotPath = home / WidgetConfig::appGroup / "quota.json";
};

TEST_F(SnapshotStore, FileLivesDirectlyInTheAppGroupContainer) {
    auto location = QuotaSnapshot::fileURL(files);
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(*location, snapshotPath);
    EXPECT_EQ(location->parent_path(), files.containerURL(WidgetConfig::appGroup));
}

TEST_F(SnapshotStore, LoadsWhatTheFileHolds) {
    writeFile(snapshotPath,
              R"({"updatedAt":5,"extra":{"a":[1]},"reports":[],"hostCount":1,"locale":"de"})");
    // The nested "extra" member is not read by the expectations; the fields around it must decode
    // all the same.
    QuotaSnapshot loaded = QuotaSnapshot::load(files);
    EXPECT_EQ(loaded.updatedAt, 5);
    EXPECT_EQ(loaded.hostCount, 1);
    EXPECT_EQ(loaded.locale, "de");
}

// Both loads go through the same file manager, so a result kept from the first would give 1 twice.
TEST_F(SnapshotStore, EveryLoadReadsTheFileAnew) {
    writeFile(snapshotPath, R"({"updatedAt":1,"reports":[],"hostCount":0})");
    EXPECT_EQ(QuotaSnapshot::load(files).updatedAt, 1);
    writeFile(snapshotPath, R"({"updatedAt":2,"reports":[],"hostCount":0})");
    EXPECT_EQ(QuotaSnapshot::load(files).updatedAt, 2);
}

TEST_F(SnapshotStore, FallsBackToEmptyForAnyFileItCannotUse) {
    const struct {
        const char* name;
        std::optional<std::string> contents;  // none: no file at all
    } cases[] = {
        {"no file", std::nullopt},
        {"zero bytes", ""},
        {"not JSON", "{"},
        {"a balance without unit",
         R"({"updatedAt":1,"hostCount":0,"reports":[{"id":"r","hostName":"h","providerName":"p",)"
         R"("status":"available","windows":[],"balances":[{"id":"b","label":"B"}]}]})"},
        {"one byte over the bound", paddedDocument(snapshotSizeBound + 1)},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Clears the file left by the previous case; removing a file that does not exist is no
        // error, so the first case passes here too.
        std::filesystem::remove(snapshotPath);
        if (given.contents) writeFile(snapshotPath, *given.contents);
        EXPECT_EQ(QuotaSnapshot::load(files), QuotaSnapshot::empty());
    }
}

TEST_F(SnapshotStore, DecodesAFileOfExactlyTheBound) {
    std::string document = paddedDocument(snapshotSizeBound);
    // Both strings are 13 characters long, so the document stays at exactly the bound. The 7 shows
    // that the text was decoded, since the padded document itself says 0.
    document.replace(document.find("\"hostCount\":0"), 13, "\"hostCount\":7");
    writeFile(snapshotPath, document);
    EXPECT_EQ(QuotaSnapshot::load(files).hostCount, 7);
}

TEST_F(SnapshotStore, DoesNotTrustAContainerThatIsNotTheUsersOwn) {
    // Another user could have put any snapshot there.
    const std::filesystem::path container = snapshotPath.parent_path();
    const struct {
        const char* name;
        bool needsAnotherUser;
        std::function<int()> plant;
    } cases[] = {
        {"writable by others", false, [&] { return ::chmod(container.c_str(), 0777); }},
        {"another user's", true, [&] { return ::chown(container.c_str(), 65534, 65534); }},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        if (given.needsAnotherUser && ::geteuid() != 0) continue;  // only root can give it away
        // Starts from a new container, so the mode set by one case cannot be what makes the next
        // one load empty.
        std::filesystem::remove_all(container);
        writeFile(snapshotPath, R"({"updatedAt":5,"reports":[],"hostCount":1})");
        const int planted = given.plant();
        // A failed plant is recorded but does not end the test; the load is skipped because it
        // would then say nothing about this case.
        EXPECT_EQ(planted, 0);
        if (planted != 0) continue;
        EXPECT_EQ(QuotaSnapshot::load(files), QuotaSnapshot::empty());
    }
}

TEST(SnapshotStoreWithoutContainer, HasNoLocationAndLoadsEmptyWithoutTouchingFiles) {
    testing::UntouchableFileManager files;
    EXPECT_EQ(QuotaSnapshot::fileURL(files), std::nullopt);
    EXPECT_EQ(QuotaSnapshot::load(files), QuotaSnapshot::empty());
}

}  // namespace
}  // namespace oru
