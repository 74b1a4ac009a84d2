#pragma once

// What the service is asked to do: the sizes and appearances it draws, the contrast it draws
// them in, whether it draws once, and the outputs it shows the entry in, each with its own
// options.

#include "platform/widgetkit/Timeline.hpp"
#include "service/outputs/OutputKind.hpp"
#include "service/outputs/Placement.hpp"

#include <memory>
#include <vector>

namespace oru::service {

struct ServiceOptions {
    // The sizes to draw; none named: every family the widget is offered in.
    std::vector<WidgetFamily> families;
    std::vector<Appearance> appearances{Appearance::automatic};
    Contrast contrast = Contrast::automatic;
    bool once = false;  // draw the current entry and end
    // The kinds of output asked for, their options read, in the order the entry is shown in.
    std::vector<std::shared_ptr<const OutputKind>> outputs;
    // The options as given, the settings file's and the command line's together: the same
    // given, the same service.
    platform::GivenOptions given;

    // The output of kind `Kind` asked for, if any.
    template <class Kind>
    [[nodiscard]] const Kind* output() const {
        for (const auto& kind : outputs) {
            if (const auto* found = dynamic_cast<const Kind*>(kind.get())) return found;
        }
        return nullptr;
    }
};

}  // namespace oru::service
