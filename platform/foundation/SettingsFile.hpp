#pragma once

// A program's settings file: one setting a line, as "name = value", where a name is what the
// program's long option is called without its dashes. Blank lines and lines that begin with
// "#" are left alone; spaces around the name and the value do not count, and a value may
// stand between double quotes to keep spaces at its ends (or a "#"). A name may be given more
// than once, as a repeatable option may.
//
//   # ~/.config/oru-quota-widget/config
//   notify = true
//   notify-at = 20, 5
//   family = small
//   family = medium

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace oru::platform {

struct Setting {
    std::string name;
    std::string value;
    std::size_t line = 0;  // from 1

    friend bool operator==(const Setting&, const Setting&) = default;
};

// Why a settings file could not be read: the line, from 1, and the reason.
struct SettingsError {
    std::size_t line = 0;
    std::string reason;

    friend bool operator==(const SettingsError&, const SettingsError&) = default;
};

// The settings in `text`, in order; the first line that is none, and why.
std::expected<std::vector<Setting>, SettingsError> parseSettings(std::string_view text);

}  // namespace oru::platform
