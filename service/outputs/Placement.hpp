#pragma once

// A size and an appearance that the service keeps drawn, as pictures and as windows, and how
// the widget's content is placed in it.

#include "platform/foundation/NameTable.hpp"
#include "platform/views/Color.hpp"
#include "platform/views/View.hpp"
#include "platform/widgetkit/Timeline.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::service {

using platform::WidgetFamily;

// An appearance the service draws in: a fixed one, or the one the desktop prefers (light when
// the desktop states no preference).
enum class Appearance { light, dark, automatic };

// Each appearance's name, as the command line and the service's pictures use it.
inline constexpr platform::ValueName<Appearance> appearanceNames[] = {
    {Appearance::light, "light"},
    {Appearance::dark, "dark"},
    {Appearance::automatic, "auto"},
};

std::string_view name(Appearance appearance);
// The appearance with that name, if any.
std::optional<Appearance> appearanceNamed(std::string_view name);

// The scheme an appearance is drawn in while the desktop prefers `preferred` (none: it states
// no preference).
platform::views::ColorScheme schemeOf(Appearance appearance,
                                      std::optional<platform::views::ColorScheme> preferred);

// The contrast the service draws every placement in: a fixed one, or the one the desktop asks
// for (normal when it asks for none).
enum class Contrast { normal, high, automatic };

// Each contrast's name, as the command line uses it.
inline constexpr platform::ValueName<Contrast> contrastNames[] = {
    {Contrast::normal, "normal"},
    {Contrast::high, "high"},
    {Contrast::automatic, "auto"},
};

// The contrast with that name, if any.
std::optional<Contrast> contrastNamed(std::string_view name);

// The contrast drawn in while the desktop asks for `preferred` (none: it states no preference).
platform::views::ColorSchemeContrast contrastOf(
    Contrast contrast, std::optional<platform::views::ColorSchemeContrast> preferred);

struct Placement {
    WidgetFamily family = WidgetFamily::systemSmall;
    Appearance appearance = Appearance::automatic;

    friend bool operator==(const Placement&, const Placement&) = default;
};

// The base name of a placement's pictures, such as "small-dark" or "medium-auto".
std::string fileBaseName(const Placement& placement);

// The placements of these families and appearances, in family then appearance order, each
// once; none named: every offered family. A family the widget is not offered in is passed over.
std::vector<Placement> placements(const std::vector<WidgetFamily>& families,
                                  const std::vector<Appearance>& appearances,
                                  const std::vector<WidgetFamily>& offered);

// Whether any of the placements follows the desktop's scheme.
bool followsDesktop(const std::vector<Placement>& placements);

// The margin the service puts around a widget's content unless the widget disables it, in
// points on every edge.
inline constexpr double serviceContentMargin = 16;

// The widget's content as the service places it: inside the service's margin, or filling the
// widget when the widget has disabled content margins.
platform::views::View placedContent(platform::views::View content, bool contentMargins);

}  // namespace oru::service
