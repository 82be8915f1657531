#include "scene_inheritance.h"

#include <set>
#include <stdexcept>
#include <string>

namespace quillet::sim {

namespace {

using nlohmann::json;

json merged(const json& base, const json& own) {
  json scene = base;
  for (const auto& [key, value] : own.items()) {
    if (key == "extends")
      continue;
    const bool listed = key == "sprites" || key == "fills" || key == "taps";
    const bool keyed = key == "keys" || key == "on_enter";
    if (listed && scene.contains(key) && scene[key].is_array() && value.is_array()) {
      for (const json& item : value)
        scene[key].push_back(item);
    } else if (keyed && scene.contains(key) && scene[key].is_object() && value.is_object()) {
      for (const auto& [name, entry] : value.items())
        scene[key][name] = entry;
    } else {
      scene[key] = value;
    }
  }
  return scene;
}

const json& resolve(const json& scenes, const std::string& name, json& done,
                    std::set<std::string>& visiting) {
  if (done.contains(name))
    return done[name];
  if (!scenes.contains(name))
    throw std::runtime_error("scene extends an unknown scene: " + name);
  const json& own = scenes[name];
  if (!own.is_object() || !own.contains("extends")) {
    done[name] = own;
    return done[name];
  }
  if (!visiting.insert(name).second)
    throw std::runtime_error("scenes extend each other in a circle: " + name);
  const std::string base = own["extends"].get<std::string>();
  const json resolved = merged(resolve(scenes, base, done, visiting), own);
  visiting.erase(name);
  done[name] = resolved;
  return done[name];
}

}  // namespace

json resolve_scene_extends(const json& scenes) {
  json done = json::object();
  std::set<std::string> visiting;
  for (const auto& [name, scene] : scenes.items())
    resolve(scenes, name, done, visiting);
  return done;
}

}  // namespace quillet::sim
