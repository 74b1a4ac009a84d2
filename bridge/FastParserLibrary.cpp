#include "bridge/FastParserLibrary.hpp"

#include <dlfcn.h>
#include <simdjson.h>

namespace oru {

FastParser loadFastParser() {
    // Never closed: the implementation it gives lives in it.
    // Functions are bound when first called: most of the library and its runtime never are.
    void* library = ::dlopen(ORU_FAST_PARSER_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    // simdjson::get_active_implementation(), the library's one entry that the decoder needs.
    using ActiveImplementation =
        simdjson::internal::atomic_ptr<const simdjson::implementation>& (*)();
    void* entry = ::dlsym(library, "_ZN8simdjson25get_active_implementationEv");
    if (entry == nullptr) return nullptr;
    const simdjson::implementation* active = reinterpret_cast<ActiveImplementation>(entry)();
    return active;
}

}  // namespace oru
