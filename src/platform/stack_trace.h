#pragma once

#include <string>
#include <vector>

namespace quillet {

// The calling thread's stack, outermost frame first, one text per frame.
// `skip` drops that many innermost frames (the reporter's own).
std::vector<std::string> current_stack(int skip = 0);

// A type name as the compiler wrote it, made readable where the platform can.
std::string demangle(const char* name);

}  // namespace quillet
