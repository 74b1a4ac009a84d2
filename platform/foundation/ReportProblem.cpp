/*
 * Prints a problem report on standard error through one formatted call.
 */
#include "platform/foundation/ReportProblem.hpp"

#include <cstdio>

namespace oru::platform {

void reportProblem(std::string_view program, std::string_view problem,
                   std::string_view detail) noexcept {
    // The views need not end in a NUL, so their lengths are passed as precisions, which printf
    // takes as int.
    std::fprintf(stderr, "%.*s: %.*s%s%.*s\n", static_cast<int>(program.size()), program.data(),
                 static_cast<int>(problem.size()), problem.data(), detail.empty() ? "" : ": ",
                 static_cast<int>(detail.size()), detail.data());
}

}  // namespace oru::platform
