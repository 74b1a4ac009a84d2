// The drawing module's one export (DrawingModule.hpp).

#include "platform/drawing/PangoDrawing.hpp"
#include "platform/views/DrawingModule.hpp"

// Hands out a static record pairing the interface version with the loader; it is built once and
// outlives the call, so callers never free it.
extern "C" __attribute__((visibility("default"))) const void* oru_drawing_module() {
    static const oru::platform::views::DrawingModuleEntry entry{
        .interfaceVersion = oru::platform::views::drawingInterfaceVersion,
        .load = &oru::platform::views::PangoDrawing::load,
    };
    return &entry;
}
