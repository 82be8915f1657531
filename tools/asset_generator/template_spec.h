#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

namespace quillet::assets {

// How a template is drawn. Every kind sits on its own seeded texture, so that
// no two templates correlate even when their outlines are alike.
enum class Shape {
  kButton,  // rounded button with a centred label
  kBanner,  // wide title strip with ornaments
  kBadge,   // round badge with a short label
  kIcon,    // square skill icon with a portrait-like pattern and a glyph
  kMarker,  // small square marker with one glyph
};

struct TemplateSpec {
  std::string dir;   // under assets/templates
  std::string name;  // file name with ".png"
  int width;
  int height;
  Shape shape;
  std::string label;  // UTF-8, may be empty
  uint32_t colour;    // 0xRRGGBB base colour
  uint32_t seed;      // texture seed
};

// One table per template directory; the script families add theirs here.
std::vector<TemplateSpec> jjc_templates();
std::vector<TemplateSpec> fight_templates();
std::vector<TemplateSpec> menu_templates();
std::vector<TemplateSpec> peak_trial_templates();
std::vector<TemplateSpec> twin_trial_templates();
std::vector<TemplateSpec> attack_defense_templates();
std::vector<TemplateSpec> bond_duel_templates();
std::vector<TemplateSpec> champion_trial_templates();
std::vector<TemplateSpec> seal_trial_templates();
std::vector<TemplateSpec> alliance_templates();
std::vector<TemplateSpec> common_templates();
std::vector<TemplateSpec> sa_templates();
std::vector<TemplateSpec> yabiao_templates();
std::vector<TemplateSpec> good_level_templates();
std::vector<TemplateSpec> question_templates();
std::vector<TemplateSpec> ninja_fragments_templates();
std::vector<TemplateSpec> hot_spring_templates();
std::vector<TemplateSpec> ninja_talisman_templates();
std::vector<TemplateSpec> dreamland_templates();

struct NinjaSpec {
  int id;
  std::string name;
  uint32_t colour;
};

// The ninjas listed in NinjiaID.json, each with a skill icon in the arena folder.
std::vector<NinjaSpec> arena_ninjas();

// The home page's first carousel slide and gift-pack images under `assets`/home.
bool write_home_art(const QString& assets);

}  // namespace quillet::assets
