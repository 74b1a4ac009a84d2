#pragma once

// Resource bundles, where the widget's texts come from: a directory of resources, with one
// "<localization>.lproj" folder per language, each holding the default string table
// "Localizable.strings". Bundles are shared read-only by reference.

#include "platform/foundation/LocalizationMatching.hpp"
#include "platform/foundation/StringsTable.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::platform {

// The running program's executable (from /proc/self/exe), if it can be read.
std::optional<std::filesystem::path> runningExecutable();

class Bundle {
public:
    // The largest default string table read, in bytes. A table is a few kilobytes; one beyond
    // this counts as missing, so that reading and parsing it stays quick.
    static constexpr std::size_t maximumTableSize = 1024 * 1024;

    // The bundle at a directory, with its default string table read once; none when the
    // location is no directory. A table that is missing, is no regular file (a directory, a
    // FIFO, a device), is larger than `maximumTableSize` or is malformed gives a bundle without
    // entries.
    static std::shared_ptr<const Bundle> open(const std::filesystem::path& directory);

    // The resources of the running program: "resources" beside its executable (a build tree),
    // else "../share/<program name>/resources" from its directory (an installed tree). A bundle
    // without any resource when neither exists.
    static std::shared_ptr<const Bundle> main();

    // The same search for the program at `executable`.
    static std::shared_ptr<const Bundle> mainForExecutable(const std::filesystem::path& executable);

    // The same as platform::preferredLocalizations (LocalizationMatching.hpp).
    static std::vector<std::string> preferredLocalizations(
        const std::vector<std::string>& available, const std::vector<std::string>& preferences) {
        return platform::preferredLocalizations(available, preferences);
    }

    [[nodiscard]] const std::filesystem::path& bundleURL() const { return url_; }

    // The names of the localization folders, without their extension, in name order.
    [[nodiscard]] std::vector<std::string> localizations() const;

    // The location of the resource with that name and extension directly inside the bundle.
    [[nodiscard]] std::optional<std::filesystem::path> url(std::string_view forResource,
                                                           std::string_view withExtension) const;

    // The bundle of the named localization's folder ("<localization>.lproj"), or none when the
    // folder is missing or cannot be opened.
    [[nodiscard]] std::shared_ptr<const Bundle> localizationBundle(
        std::string_view localization) const;

    // The key's text in the default string table, or the key itself when it has no entry.
    [[nodiscard]] std::string localizedString(std::string_view key) const;

    explicit Bundle(std::filesystem::path directory, StringsTable table)
        : url_(std::move(directory)), table_(std::move(table)) {}

private:
    std::filesystem::path url_;
    StringsTable table_;
};

}  // namespace oru::platform
