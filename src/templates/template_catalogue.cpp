#include "templates/template_catalogue.h"

#include <algorithm>
#include <map>

#include "scripts/common/script_registry.h"

namespace quillet {

namespace {

// The smallest rectangle holding both.
cv::Rect region_joined(const cv::Rect& a, const cv::Rect& b) {
  return a | b;
}

// Folds one more use of an entry into it: the highest threshold, the places
// searched joined (any whole-screen search makes it the whole screen).
void fold_template_use(CatalogueEntry& entry, const TemplateUse& use, bool first_use) {
  if (first_use) {
    entry.threshold = use.threshold;
    entry.region = use.region;
  } else {
    entry.threshold = std::max(entry.threshold, use.threshold);
    if (!use.region || !entry.region)
      entry.region.reset();
    else
      entry.region = region_joined(*entry.region, *use.region);
  }
  if (use.required_size && !entry.required_size)
    entry.required_size = use.required_size;
}

}  // namespace

std::vector<CatalogueEntry> template_catalogue() {
  std::map<std::string, CatalogueEntry> by_entry;
  for (const ScriptKind& kind : script_kinds()) {
    for (const TemplateUse& use : kind.templates) {
      auto [place, inserted] = by_entry.try_emplace(use.entry);
      CatalogueEntry& entry = place->second;
      if (inserted) {
        entry.entry = use.entry;
        entry.group = kind.entries.empty() ? std::string() : kind.entries.front().group;
      }
      if (std::find(entry.kinds.begin(), entry.kinds.end(), kind.id) == entry.kinds.end())
        entry.kinds.push_back(kind.id);
      fold_template_use(entry, use, inserted);
    }
  }
  std::vector<CatalogueEntry> catalogue;
  catalogue.reserve(by_entry.size());
  for (auto& [name, entry] : by_entry)
    catalogue.push_back(std::move(entry));
  return catalogue;
}

const CatalogueEntry* find_catalogued(const std::vector<CatalogueEntry>& catalogue,
                                      const std::string& entry) {
  auto found = std::lower_bound(
      catalogue.begin(), catalogue.end(), entry,
      [](const CatalogueEntry& item, const std::string& name) { return item.entry < name; });
  return found != catalogue.end() && found->entry == entry ? &*found : nullptr;
}

bool is_catalogued(const std::string& entry) {
  static const std::vector<CatalogueEntry> catalogue = template_catalogue();
  return find_catalogued(catalogue, entry) != nullptr;
}

}  // namespace quillet
