#pragma once

#include <functional>
#include <string>

namespace quillet {

// The one way code reports a line. Safe from every thread. By default lines go
// to standard output; the window (or a test) installs its own sink.
void print(const std::string& line);

using PrintSink = std::function<void(const std::string&)>;

// Installs `sink` and gives back the previous one; an empty sink restores the
// default (standard output).
PrintSink set_print_sink(PrintSink sink);

}  // namespace quillet
