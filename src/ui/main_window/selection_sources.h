#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace quillet::ui {

// One entry of a selection list: what it shows and what it stands for.
struct ListEntry {
  QString text;
  QString value;
};

// The ninjas with a skill icon "ninjia_{id}.png" in `directory`, named from
// its NinjiaID.json, in file-name order. Prints the loading lines; entries
// found before a failure stay in `out`.
void load_ninja_entries(const std::string& directory, std::vector<ListEntry>& out);

// The coordinate scripts of a script file, as "{name} - {description}".
void load_coordinate_script_entries(const std::string& file, std::vector<ListEntry>& out);

// The beg templates of the battle-end script file; nothing when the file is
// missing or broken (the drop-down then keeps what it has).
std::optional<std::vector<ListEntry>> load_beg_template_entries(const std::string& file);

}  // namespace quillet::ui
