/*
 * Locates resource directories and looks up files, localization folders and texts in them. main()
 * passes the running executable to mainForExecutable(), which tries its candidates through open();
 * the string table is read there once and kept. A localization is a bundle of its own, reached
 * through url() and open(), and its lookups do not fall back to the outer bundle's table.
 */
#include "platform/foundation/Bundle.hpp"

#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/PathComponent.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <system_error>

namespace oru::platform {
namespace {

constexpr std::string_view localizationExtension = ".lproj";
constexpr std::string_view defaultTableFile = "Localizable.strings";

// A missing, unreadable, oversized or malformed table leaves the bundle without entries, so
// every lookup gives its key.
StringsTable readDefaultTable(const std::filesystem::path& directory) {
    const auto bytes =
        contentsOfRegularFile(directory / defaultTableFile, Bundle::maximumTableSize);
    if (!bytes) return {};
    return parseStringsTable(*bytes).value_or(StringsTable{});
}

}  // namespace

std::optional<std::filesystem::path> runningExecutable() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts a long path silently, so a result that fills all 4096
    // bytes counts as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

std::shared_ptr<const Bundle> Bundle::open(const std::filesystem::path& directory) {
    std::error_code error;
    // With the error code, a location that cannot be examined gives null instead of an exception.
    if (!std::filesystem::is_directory(directory, error)) return nullptr;
    return std::make_shared<const Bundle>(directory, readDefaultTable(directory));
}

std::shared_ptr<const Bundle> Bundle::main() {
    const auto executable = runningExecutable();
    // Callers still get a bundle: its empty path makes url() find nothing, and its empty table
    // makes each text its key.
    if (!executable) return std::make_shared<const Bundle>(std::filesystem::path{}, StringsTable{});
    return mainForExecutable(*executable);
}

std::shared_ptr<const Bundle> Bundle::mainForExecutable(const std::filesystem::path& executable) {
    const std::filesystem::path directory = executable.parent_path();
    // For /opt/x/bin/prog these are /opt/x/bin/resources and then /opt/x/share/prog/resources; the
    // first that is a directory wins, even if it has no table.
    const std::filesystem::path candidates[] = {
        directory / "resources",
        directory.parent_path() / "share" / executable.filename() / "resources",
    };
    for (const auto& candidate : candidates) {
        if (auto bundle = open(candidate)) return bundle;
    }
    return std::make_shared<const Bundle>(directory, StringsTable{});
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> names;
    std::error_code error;
    // If the directory cannot be opened, the iterator starts at its end and the list stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(url_, error)) {
        const std::string name = entry.path().filename().string();
        // The size must exceed the extension's, so a folder named just ".lproj" gives no empty
        // name; "en.lproj" gives "en".
        if (entry.is_directory(error) && name.size() > localizationExtension.size() &&
            name.ends_with(localizationExtension)) {
            names.push_back(name.substr(0, name.size() - localizationExtension.size()));
        }
    }
    // Directory iteration has no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::filesystem::path> Bundle::url(std::string_view forResource,
                                                 std::string_view withExtension) const {
    std::string name(forResource);
    if (!withExtension.empty()) name.append(".").append(withExtension);
    // The check runs on the joined name, so neither argument can bring in a separator. An empty
    // bundle path is refused because the name alone would resolve against the working directory.
    if (!isSinglePathComponent(name) || url_.empty()) return std::nullopt;
    std::error_code error;
    const std::filesystem::path resource = url_ / name;
    if (!std::filesystem::exists(resource, error)) return std::nullopt;
    return resource;
}

std::shared_ptr<const Bundle> Bundle::localizationBundle(std::string_view localization) const {
    // url() adds the dot itself, so the extension is passed without its own.
    const auto folder = url(localization, localizationExtension.substr(1));
    return folder ? open(*folder) : nullptr;
}

std::string Bundle::localizedString(std::string_view key) const {
    const auto found = table_.find(key);
    return found == table_.end() ? std::string(key) : found->second;
}

}  // namespace oru::platform
