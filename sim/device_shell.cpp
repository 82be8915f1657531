#include "device_shell.h"

namespace quillet::sim {

namespace {

const char* const kShell = "/system/bin/sh";

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Applies one redirection word to the command; false when the word is none.
bool apply_redirection(const std::string& word, SimpleCommand& command) {
  if (word == ">/dev/null" || word == "1>/dev/null") {
    command.discard_out = true;
  } else if (word == "2>/dev/null") {
    command.discard_err = true;
  } else if (word == "2>&1") {
    command.err_to_out = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<CommandList> parse_command_line(const std::string& line, std::string& error) {
  CommandList list;
  SimpleCommand current;
  std::string joiner;
  ShellWord word;
  bool in_word = false, quoted_any = false;

  auto end_word = [&] {
    if (!in_word)
      return;
    if (quoted_any || !apply_redirection(word.text, current))
      current.words.push_back(word);
    word = ShellWord{};
    in_word = quoted_any = false;
  };
  auto end_command = [&](const std::string& next_joiner) -> bool {
    end_word();
    if (current.words.empty()) {
      error = "syntax error: '" + next_joiner + "' unexpected";
      return false;
    }
    list.commands.emplace_back(joiner, current);
    current = SimpleCommand{};
    joiner = next_joiner;
    return true;
  };

  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\'') {
      const size_t close = line.find('\'', i + 1);
      if (close == std::string::npos) {
        error = "syntax error: unterminated quoted string";
        return std::nullopt;
      }
      word.text += line.substr(i + 1, close - i - 1);
      in_word = quoted_any = true;
      i = close;
    } else if (c == '"') {
      size_t j = i + 1;
      for (; j < line.size() && line[j] != '"'; ++j) {
        if (line[j] == '\\' && j + 1 < line.size() &&
            (line[j + 1] == '"' || line[j + 1] == '\\' || line[j + 1] == '$')) {
          ++j;
        }
        word.text += line[j];
      }
      if (j >= line.size()) {
        error = "syntax error: unterminated quoted string";
        return std::nullopt;
      }
      in_word = quoted_any = true;
      i = j;
    } else if (c == '\\' && i + 1 < line.size()) {
      word.text += line[++i];
      in_word = true;
    } else if (is_blank(c)) {
      end_word();
    } else if ((c == '&' || c == '|') && i + 1 < line.size() && line[i + 1] == c &&
               !(c == '&' && !word.text.empty() && word.text.back() == '>')) {
      if (!end_command(std::string(2, c)))
        return std::nullopt;
      ++i;
    } else if (c == ';') {
      if (!end_command(";"))
        return std::nullopt;
    } else {
      if (c == '*' || c == '?')
        word.glob = true;
      word.text += c;
      in_word = true;
    }
  }
  end_word();
  if (!current.words.empty()) {
    list.commands.emplace_back(joiner, current);
  } else if (!joiner.empty() && joiner != ";") {
    error = "syntax error: unexpected end of line";
    return std::nullopt;
  }
  return list;
}

bool glob_match(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

ShellReply run_command_line(const std::string& line, const ToolRunner& run_tool,
                            const GlobExpander& expand) {
  std::string error;
  auto list = parse_command_line(line, error);
  if (!list)
    return {"", std::string(kShell) + ": " + error + "\n", 1};
  ShellReply total;
  for (const auto& [joiner, command] : list->commands) {
    if (joiner == "&&" && total.exit_code != 0)
      continue;
    if (joiner == "||" && total.exit_code == 0)
      continue;
    std::vector<std::string> argv;
    for (const auto& word : command.words) {
      if (word.glob) {
        auto matches = expand(word.text);
        if (!matches.empty()) {
          argv.insert(argv.end(), matches.begin(), matches.end());
          continue;
        }
      }
      argv.push_back(word.text);
    }
    ShellReply reply = run_tool(argv);
    if (command.err_to_out) {
      reply.out += reply.err;
      reply.err.clear();
    }
    // A capture's output is megabytes: the first output moves, not copies.
    if (!command.discard_out && total.out.empty())
      total.out = std::move(reply.out);
    else if (!command.discard_out)
      total.out += reply.out;
    if (!command.discard_err)
      total.err += reply.err;
    total.exit_code = reply.exit_code;
  }
  return total;
}

}  // namespace quillet::sim
