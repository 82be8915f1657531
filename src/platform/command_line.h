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

// The program's arguments after its name, as UTF-8. On Windows they are read
// from the wide command line: `argv` there is in the ANSI code page, where a
// Chinese argument (a country, a folder's name) turns into question marks.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace quillet
