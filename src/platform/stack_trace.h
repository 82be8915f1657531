#pragma once

#include <exception>
#include <string>
#include <vector>

namespace quillet {

// The calling thread's stack, outermost frame first, one text per frame.
// `skip` drops that many innermost frames (the reporter's own).
std::vector<std::string> current_stack(int skip = 0);

// A type name as the compiler wrote it, made readable where the platform can.
std::string demangle(const char* name);

// Writes "Traceback (most recent call last):", the calling thread's stack and
// the error's message to the error stream (never the print sink).
void write_traceback(const std::exception& error);

}  // namespace quillet
