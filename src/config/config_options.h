#pragma once

#include <string>
#include <vector>

namespace quillet {

// The values the settings' drop-downs offer; a stored value outside them
// leaves the setting as it was.
struct ConfigOptions {
  static const std::vector<std::string>& countries();
  static const std::vector<std::string>& flip_difficulties();
  static const std::vector<std::string>& haijiao_modes();
  // Event codes: list A for haijiao_5x_event; list B, its first four, for haijiao_6x_event.
  static const std::vector<std::string>& event_codes_a();
  static const std::vector<std::string>& event_codes_b();
  static const std::vector<int>& purchase_resets();
  static const std::vector<int>& scholar_settings();
  static const std::vector<int>& shutdown_seconds();
  static const std::vector<std::string>& battle_modes();
  static const std::vector<int>& match_limits();
  static const std::vector<std::string>& attack_strategies();
};

}  // namespace quillet
