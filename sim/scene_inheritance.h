#pragma once

#include <nlohmann/json.hpp>

namespace quillet::sim {

// The scenes of a scenario file with every "extends" resolved: a scene that
// names another as its base starts from the base's keys. Its own sprites,
// fills and tap regions come after the base's (drawn over them), its keys
// and on-enter amounts are merged with the base's (its own win), and any
// other key of its own (background, timer) replaces the base's. Bases may
// extend others; an unknown base or a cycle throws std::runtime_error.
nlohmann::json resolve_scene_extends(const nlohmann::json& scenes);

}  // namespace quillet::sim
