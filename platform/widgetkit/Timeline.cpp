#include "platform/widgetkit/Timeline.hpp"

namespace platform {

std::string_view name(WidgetFamily family) {
    switch (family) {
        case WidgetFamily::systemSmall: return "systemSmall";
        case WidgetFamily::systemMedium: return "systemMedium";
    }
    return "unknown";
}

}  // namespace platform
