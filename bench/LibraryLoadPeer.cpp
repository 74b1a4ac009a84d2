// The floor of a fresh widget process: a program that loads the same shared libraries as
// oru-quota-widget (bench/CMakeLists.txt links the same set, and none is dropped) and does
// nothing else. Its run is the dynamic loader's work, the relocations and the libraries' own
// constructors; `render` and `timeline` are held against it.
//
// One symbol of each library is referred to, through a volatile table that is never called,
// so that the link keeps every library whatever the linker's defaults.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
#include <harfbuzz/hb.h>
#include <pango/pango.h>
#include <pango/pangocairo.h>
#include <pango/pangoft2.h>
#include <simdjson.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <boost/json.hpp>

#include <cmath>

namespace {

using Symbol = const void*;

// Taken, never called.
volatile Symbol libraries[] = {
    reinterpret_cast<Symbol>(&simdjson::get_active_implementation),
    reinterpret_cast<Symbol>(&unum_open),                                   // ICU i18n
    reinterpret_cast<Symbol>(&uloc_getDefault),                             // ICU common
    reinterpret_cast<Symbol>(&pango_cairo_font_map_new),                    // pangocairo
    reinterpret_cast<Symbol>(&pango_ft2_font_map_new),                      // pangoft2
    reinterpret_cast<Symbol>(&pango_layout_new),                            // pango
    reinterpret_cast<Symbol>(&hb_buffer_create),                            // harfbuzz
    reinterpret_cast<Symbol>(&cairo_create),                                // cairo
    reinterpret_cast<Symbol>(&FcConfigCreate),                              // fontconfig
    reinterpret_cast<Symbol>(&g_file_new_for_path),                         // gio
    reinterpret_cast<Symbol>(&g_object_unref),                              // gobject
    reinterpret_cast<Symbol>(&g_free),                                      // glib
    reinterpret_cast<Symbol>(static_cast<double (*)(double)>(&std::cbrt)),  // libm
    reinterpret_cast<Symbol>(
        static_cast<std::string (*)(const boost::json::value&)>(&boost::json::serialize)),
};

}  // namespace

int main() {
    return 0;
}
