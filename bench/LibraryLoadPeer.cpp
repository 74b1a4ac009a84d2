// The floor of a fresh widget process: a program that loads the same shared libraries as
// oru-quota-widget at its start (bench/CMakeLists.txt links the same set, and none is dropped;
// the drawing module, which the widget loads once it draws, is not among them) and does
// nothing else. Its run is the dynamic loader's work, the relocations and the libraries' own
// constructors; `render` and `timeline` are held against it.
//
// One symbol of each library is referred to, through a volatile table that is never called,
// so that the link keeps every library whatever the linker's defaults.

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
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
