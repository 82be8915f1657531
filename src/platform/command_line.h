#pragma once

#include <string>
#include <vector>

namespace quillet {

// One command line for CreateProcess from an argument vector, quoted so that
// the C runtime's parser gives the child back exactly `argv`: blanks, quotes,
// backslashes before a quote or at the end, empty arguments. The program
// (argv[0]) is read by other rules, without escapes; Windows names hold no
// quotes, so it is only put in quotes.
std::string windows_command_line(const std::vector<std::string>& argv);

}  // namespace quillet
