/*
 * Builds small resource trees in a temporary directory and opens them as bundles, to pin down
 * which folders count as localizations, how keys are looked up and where the main bundle is found.
 * Opening gives null when the location is not a directory, while a missing key or table is not a
 * failure: the lookup returns the key itself. The tests therefore tell a hit from a miss by using
 * values that differ from their keys.
 */
#include "platform/foundation/Bundle.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

using oru::testing::writeFile;

class BundleTest : public ::testing::Test {
protected:
    oru::testing::TemporaryDirectory directory;
};

TEST_F(BundleTest, ListsItsLocalizationFoldersAndFindsResources) {
    writeFile(directory / "en.lproj" / "Localizable.strings", "\"a\" = \"A\";");
    writeFile(directory / "zh-Hans.lproj" / "Localizable.strings", "");
    std::filesystem::create_directory(directory / "de.lproj");
    // These three are decoys: a plain file with the right extension, a folder named without the
    // dot, and a folder with nothing before the dot. None may appear in the list, which is also
    // expected in sorted order, not creation order.
    writeFile(directory / "fr.lproj", "a file, not a folder");
    std::filesystem::create_directory(directory / "lproj");
    std::filesystem::create_directory(directory / ".lproj");

    const auto bundle = Bundle::open(URL{directory.path()});
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->localizations(), (std::vector<std::string>{"de", "en", "zh-Hans"}));
    EXPECT_EQ(bundle->url("en", "lproj"), URL{directory / "en.lproj"});
    EXPECT_EQ(bundle->url("it", "lproj"), std::nullopt);
    // A name with a path separator must not lead out of the bundle's directory.
    EXPECT_EQ(bundle->url("../en", "lproj"), std::nullopt);

    EXPECT_EQ(Bundle::open(URL{directory / "missing"}), nullptr);
    EXPECT_EQ(Bundle::open(URL{directory / "fr.lproj"}), nullptr);
}

TEST_F(BundleTest, LooksUpKeysInItsDefaultTable) {
    writeFile(directory / "Localizable.strings", "\"title\" = \"Quota\"; \"100%\" = \"all\";");
    const auto bundle = Bundle::open(URL{directory.path()});
    EXPECT_EQ(bundle->localizedString("title"), "Quota");
    EXPECT_EQ(bundle->localizedString("100%"), "all");
    // Keys match by exact case, so "Title" misses the entry for "title" and comes back unchanged.
    EXPECT_EQ(bundle->localizedString("Title"), "Title");
    EXPECT_EQ(bundle->localizedString("A notice, 50% off"), "A notice, 50% off");
    EXPECT_TRUE(bundle->localizations().empty());
}

TEST_F(BundleTest, MissingOrBrokenTablesGiveTheKeys) {
    const auto withoutTable = Bundle::open(URL{directory.path()});
    EXPECT_EQ(withoutTable->localizedString("title"), "title");

    // One good entry before the fault does not make the table usable.
    writeFile(directory / "Localizable.strings", "\"title\" = \"Quota\";\n\"broken\" = ");
    // Opened again after the write, so the result does not hang on what the first bundle read.
    const auto broken = Bundle::open(URL{directory.path()});
    EXPECT_EQ(broken->localizedString("title"), "title");
}

TEST_F(BundleTest, MainBundleLiesBesideTheExecutableOrInItsInstalledPlace) {
    // Only the path matters; no file is created at it. From prefix/bin/widget the lookup reaches
    // prefix/share/widget/resources.
    const auto installed = directory / "prefix" / "bin" / "widget";
    writeFile(directory / "prefix" / "share" / "widget" / "resources" / "en.lproj" /
                  "Localizable.strings",
              "");
    EXPECT_EQ(Bundle::mainForExecutable(installed)->bundleURL(),
              URL{directory / "prefix" / "share" / "widget" / "resources"});

    // A build tree keeps the resources beside the executable, which wins.
    writeFile(directory / "prefix" / "bin" / "resources" / "Localizable.strings", "");
    EXPECT_EQ(Bundle::mainForExecutable(installed)->bundleURL(),
              URL{directory / "prefix" / "bin" / "resources"});

    // With no resources in either place the result is still a usable bundle, not null, and it
    // answers with the keys.
    const auto nowhere = Bundle::mainForExecutable(directory / "elsewhere" / "widget");
    EXPECT_TRUE(nowhere->localizations().empty());
    EXPECT_EQ(nowhere->localizedString("title"), "title");
}

}  // namespace
}  // namespace platform
