#include "core/update_journal.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quillet::updater {

const char* const kWorkFolderName = ".qlt-update";

namespace {

const char* const kJournalHeader = "quillet-update-journal 1";

// A path on one line: "%", CR and LF escaped as "%25", "%0D", "%0A".
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '%')
      out += "%25";
    else if (c == '\n')
      out += "%0A";
    else if (c == '\r')
      out += "%0D";
    else
      out += c;
  }
  return out;
}

std::optional<std::string> unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const std::string code = text.substr(i + 1, 2);
    if (code == "25")
      out += '%';
    else if (code == "0A")
      out += '\n';
    else if (code == "0D")
      out += '\r';
    else
      return std::nullopt;
    i += 2;
  }
  return out;
}

class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  Status read(char* buffer, std::size_t size, std::size_t* got) override {
    *got = std::min(size, text_.size() - at_);
    text_.copy(buffer, *got, at_);
    at_ += *got;
    return Status::success();
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// A relative path that stays inside the installation.
bool inside(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
      path.find(':') != std::string::npos)
    return false;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = path.find('/', begin);
    const std::string part = path.substr(begin, end - begin);
    if (part.empty() || part == "." || part == "..")
      return false;
    if (end == std::string::npos)
      return true;
    begin = end + 1;
  }
}

}  // namespace

fs::path work_folder(const fs::path& install) {
  return install / kWorkFolderName;
}
fs::path journal_path(const fs::path& install) {
  return work_folder(install) / "journal";
}
fs::path old_folder(const fs::path& install) {
  return work_folder(install) / "old";
}
fs::path new_folder(const fs::path& install) {
  return work_folder(install) / "new";
}

std::string journal_text(const Journal& journal) {
  std::string text = std::string(kJournalHeader) + "\n";
  text += journal.state == JournalState::committed ? "state committed\n" : "state switching\n";
  text += "backup " + escaped(journal.backup) + "\n";
  if (!journal.exe.empty())
    text += "exe " + escaped(journal.exe) + "\n";
  for (const std::string& move : journal.moves)
    text += "move " + escaped(move) + "\n";
  for (const std::string& placement : journal.placements)
    text += "place " + escaped(placement) + "\n";
  text += "end\n";  // a journal cut short is no journal
  return text;
}

std::optional<Journal> parse_journal(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kJournalHeader)
    return std::nullopt;
  Journal journal;
  bool have_state = false, ended = false;
  while (std::getline(in, line)) {
    if (ended)
      return std::nullopt;
    if (line == "end") {
      ended = true;
      continue;
    }
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos)
      return std::nullopt;
    const std::string key = line.substr(0, blank);
    std::optional<std::string> value = unescaped(line.substr(blank + 1));
    if (!value)
      return std::nullopt;
    if (key == "state") {
      if (*value != "switching" && *value != "committed")
        return std::nullopt;
      journal.state = *value == "committed" ? JournalState::committed : JournalState::switching;
      have_state = true;
    } else if (key == "backup") {
      journal.backup = *value;
    } else if (!inside(*value)) {
      return std::nullopt;  // never a path outside the installation
    } else if (key == "exe") {
      journal.exe = *value;
    } else if (key == "move") {
      journal.moves.push_back(*value);
    } else if (key == "place") {
      journal.placements.push_back(*value);
    } else {
      return std::nullopt;
    }
  }
  if (!have_state || !ended)
    return std::nullopt;
  return journal;
}

Status write_journal(const fs::path& install, const Journal& journal, SystemOps& ops) {
  const fs::path written = journal_path(install);
  const fs::path temporary = written.parent_path() / "journal.tmp";
  TextSource source(journal_text(journal));
  Status status = ops.write_file(temporary, source, fs::perms::owner_read | fs::perms::owner_write);
  if (status.ok())
    status = ops.flush(temporary);
  if (status.ok())
    status = ops.rename(temporary, written);
  if (status.ok())
    status = ops.flush(written.parent_path());
  return status;
}

FoundJournal find_journal(const fs::path& install) {
  FoundJournal found;
  std::error_code error;
  found.work_folder = fs::is_directory(fs::symlink_status(work_folder(install), error));
  if (!found.work_folder)
    return found;
  const fs::path path = journal_path(install);
  if (!fs::exists(fs::symlink_status(path, error)))
    return found;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  found.journal = parse_journal(text);
  if (!found.journal)
    found.error = "unreadable journal: " + path.u8string();
  return found;
}

}  // namespace quillet::updater
