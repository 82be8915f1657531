#pragma once

#include <string>
#include <vector>

namespace quillet {

// A ninja of the fragment sweep and the pinyin initials the game's ninja
// search finds it by.
struct SweepNinja {
  std::string name;
  std::string search_key;
};

// The fifteen ninjas in the order they are swept: rank S first, then rank A.
const std::vector<SweepNinja>& sweep_ninjas();

}  // namespace quillet
