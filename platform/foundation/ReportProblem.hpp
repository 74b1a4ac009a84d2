#pragma once

// How the system's programs report a problem: one line "program: problem" on standard error.

#include <string_view>

namespace oru::platform {

// Writes "program: problem" (or "program: problem: detail" when there is a detail) and a line
// break to standard error, in one write of the stream. It allocates nothing, so it can report
// that memory ran out.
void reportProblem(std::string_view program, std::string_view problem,
                   std::string_view detail = {}) noexcept;

}  // namespace oru::platform
