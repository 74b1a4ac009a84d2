/*
 * Builds real folders and string tables in a temporary directory and checks what Bundle makes of
 * them. A bundle is opened by path or found from an executable's path, then asked for its
 * localizations, its resources and its strings. The common thread is the fallback: a table that is
 * missing, broken, oversized or no regular file yields the key itself rather than an error,
 * whereas a folder that cannot be opened yields a null bundle.
 */
#include "platform/foundation/Bundle.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

namespace oru::platform {
namespace {

using oru::testing::writeFile;

class BundleTest : public ::testing::Test {
protected:
    oru::testing::TemporaryDirectory directory;
};

TEST_F(BundleTest, ListsItsLocalizationFoldersAndFindsResources) {
    writeFile(directory / "en.lproj" / "Localizable.strings", "\"a\" = \"A\";");
    writeFile(directory / "zh-Hans.lproj" / "Localizable.strings", "");
    // An empty folder still counts as a localization: its name decides, not what it holds.
    std::filesystem::create_directory(directory / "de.lproj");
    writeFile(directory / "fr.lproj", "a file, not a folder");
    // "lproj" has no extension, and ".lproj" has nothing before the dot, so neither names a
    // language and both must be missing from the list.
    std::filesystem::create_directory(directory / "lproj");
    std::filesystem::create_directory(directory / ".lproj");

    const auto bundle = Bundle::open(directory.path());
    ASSERT_NE(bundle, nullptr);
    // The vectors compare in order, so the list must be sorted: the folders were made as en,
    // zh-Hans, de.
    EXPECT_EQ(bundle->localizations(), (std::vector<std::string>{"de", "en", "zh-Hans"}));
    EXPECT_EQ(bundle->url("en", "lproj"), directory / "en.lproj");
    EXPECT_EQ(bundle->url("it", "lproj"), std::nullopt);
    EXPECT_EQ(bundle->url("../en", "lproj"), std::nullopt);

    EXPECT_EQ(Bundle::open(directory / "missing"), nullptr);
    // A path that exists but is a regular file is refused just like a missing one.
    EXPECT_EQ(Bundle::open(directory / "fr.lproj"), nullptr);
}

TEST_F(BundleTest, LooksUpKeysInItsDefaultTable) {
    writeFile(directory / "Localizable.strings", "\"title\" = \"Quota\"; \"100%\" = \"all\";");
    const auto bundle = Bundle::open(directory.path());
    EXPECT_EQ(bundle->localizedString("title"), "Quota");
    EXPECT_EQ(bundle->localizedString("100%"), "all");
    // Keys match by exact case, and an unknown key comes back unchanged, percent signs included,
    // as the next check shows.
    EXPECT_EQ(bundle->localizedString("Title"), "Title");
    EXPECT_EQ(bundle->localizedString("A notice, 50% off"), "A notice, 50% off");
    // A table lying directly in the bundle's folder is its default table and adds no localization.
    EXPECT_TRUE(bundle->localizations().empty());
}

TEST_F(BundleTest, MissingOrBrokenTablesGiveTheKeys) {
    const auto withoutTable = Bundle::open(directory.path());
    EXPECT_EQ(withoutTable->localizedString("title"), "title");

    // One good entry before the fault does not make the table usable.
    writeFile(directory / "Localizable.strings", "\"title\" = \"Quota\";\n\"broken\" = ");
    // Opened anew after the write, so the result does not depend on what the first bundle may have
    // kept.
    const auto broken = Bundle::open(directory.path());
    EXPECT_EQ(broken->localizedString("title"), "title");
}

// A table that is no regular file, or too large, counts as missing; none of them is waited for
// or read whole.
TEST_F(BundleTest, TablesThatAreNoSmallRegularFilesGiveTheKeys) {
    const std::string table = "\"title\" = \"Quota\";\n";
    // A well-formed table of exactly `size` bytes, padded with a comment.
    const auto tableOfSize = [&table](std::size_t size) {
        // The 4 stands for the two comment marks. The table has 19 bytes, so a size of 100 gives
        // 77 spaces: 19 + 2 + 77 + 2 = 100. The size must be at least 23, or the unsigned
        // subtraction wraps round.
        return table + "/*" + std::string(size - table.size() - 4, ' ') + "*/";
    };
    namespace fs = std::filesystem;
    // The title tells the outcomes apart: "Quota" means that the table was read, "title" that the
    // lookup fell back to the key.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* title;
    } cases[] = {
        {"a regular file", [&](const fs::path& at) { writeFile(at, table); }, "Quota"},
        {"a link to a regular file",
         [&](const fs::path& at) {
             writeFile(at.parent_path() / "real.strings", table);
             // The link's target is relative and so resolves against the link's own folder, where
             // the real table was just written.
             fs::create_symlink("real.strings", at);
         },
         "Quota"},
        {"as large as allowed",
         [&](const fs::path& at) { writeFile(at, tableOfSize(Bundle::maximumTableSize)); },
         "Quota"},
        {"one byte too large",
         [&](const fs::path& at) { writeFile(at, tableOfSize(Bundle::maximumTableSize + 1)); },
         "title"},
        {"a directory", [](const fs::path& at) { fs::create_directories(at); }, "title"},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "title"},
        {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         "title"},
        {"a dangling link", [](const fs::path& at) { fs::create_symlink("missing", at); }, "title"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // A new folder for each case keeps the table's name free, since creating a link or FIFO
        // over an existing name fails.
        oru::testing::TemporaryDirectory resources;
        given.make(resources / "Localizable.strings");
        const auto bundle = Bundle::open(resources.path());
        // An unusable table must not stop the bundle from opening. The check does not end the
        // test, so the remaining cases still run.
        EXPECT_NE(bundle, nullptr);
        if (bundle == nullptr) continue;
        EXPECT_EQ(bundle->localizedString("title"), given.title);
    }
}

// A localization "folder" that is something else is no localization, and opens no bundle.
TEST_F(BundleTest, LocalizationFoldersThatAreNoFoldersAreLeftOut) {
    // Both entries carry a valid localization name, so only their file type can rule them out.
    ASSERT_EQ(::mkfifo((directory / "de.lproj").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", directory / "fr.lproj");
    writeFile(directory / "en.lproj" / "Localizable.strings", "\"title\" = \"Quota\";");

    const auto bundle = Bundle::open(directory.path());
    EXPECT_EQ(bundle->localizations(), std::vector<std::string>{"en"});
    EXPECT_EQ(bundle->localizationBundle("de"), nullptr);
    EXPECT_EQ(bundle->localizationBundle("fr"), nullptr);
    EXPECT_EQ(bundle->localizationBundle("en")->localizedString("title"), "Quota");
}

TEST_F(BundleTest, MainBundleLiesBesideTheExecutableOrInItsInstalledPlace) {
    // The executable itself is never created: the lookup has only its path to go by. From
    // prefix/bin/widget it reaches prefix/share/widget/resources, taking the middle folder from
    // the executable's name.
    const auto installed = directory / "prefix" / "bin" / "widget";
    writeFile(directory / "prefix" / "share" / "widget" / "resources" / "en.lproj" /
                  "Localizable.strings",
              "");
    EXPECT_EQ(Bundle::mainForExecutable(installed)->bundleURL(),
              directory / "prefix" / "share" / "widget" / "resources");

    // A build tree keeps the resources beside the executable, which wins.
    writeFile(directory / "prefix" / "bin" / "resources" / "Localizable.strings", "");
    EXPECT_EQ(Bundle::mainForExecutable(installed)->bundleURL(),
              directory / "prefix" / "bin" / "resources");

    // With resources in neither place the result is still a usable bundle, one without
    // localizations that answers with the keys.
    const auto nowhere = Bundle::mainForExecutable(directory / "elsewhere" / "widget");
    EXPECT_TRUE(nowhere->localizations().empty());
    EXPECT_EQ(nowhere->localizedString("title"), "title");
}

}  // namespace
}  // namespace oru::platform
