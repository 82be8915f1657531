#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet::sim {

struct ShellReply {
  std::string out;
  std::string err;
  int exit_code = 0;
};

// A command that succeeded with `out` on standard output.
inline ShellReply ok(std::string out = {}) {
  return {std::move(out), "", 0};
}

// One word of a command line; `glob` is true when it holds an unquoted '*' or '?'.
struct ShellWord {
  std::string text;
  bool glob = false;
};

struct SimpleCommand {
  std::vector<ShellWord> words;
  bool discard_out = false;  // >/dev/null
  bool discard_err = false;  // 2>/dev/null
  bool err_to_out = false;   // 2>&1
};

// Commands joined by "&&", "||" or ";" (the joiner before each; empty first).
struct CommandList {
  std::vector<std::pair<std::string, SimpleCommand>> commands;
};

// Splits a command line as the device's shell does: blanks, single and double
// quotes, backslashes, the joiners and the redirections above.
std::optional<CommandList> parse_command_line(const std::string& line, std::string& error);

// True when `name` matches a pattern of '*' and '?'.
bool glob_match(const std::string& pattern, const std::string& name);

using ToolRunner = std::function<ShellReply(const std::vector<std::string>& argv)>;
using GlobExpander = std::function<std::vector<std::string>(const std::string& pattern)>;

// Runs a whole command line: parsing, glob expansion (a pattern without
// matches stays as written), the joiners' rules and the redirections.
ShellReply run_command_line(const std::string& line, const ToolRunner& run_tool,
                            const GlobExpander& expand);

}  // namespace quillet::sim
