#pragma once

#include <QString>
#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "scripts/common/script_kind.h"
#include "templates/template_catalogue.h"

namespace quillet::ui {

class StudioSession;

// Where the tree lists an entry: under the function group and the kind of
// its first use.
struct StudioTreeRow {
  QString group;
  QString kind;
  std::string entry;
};
// In the window's order of groups, then of kinds, then by entry.
std::vector<StudioTreeRow> studio_tree_rows(const std::vector<CatalogueEntry>& catalogue,
                                            const std::vector<ScriptKind>& kinds);

// A kind as the window names it: the label of its first entry, else its id.
QString kind_label(const ScriptKind& kind);
QString kind_label_of(const std::vector<ScriptKind>& kinds, const std::string& id);

// The catalogue as a tree: function group, kind, entry; each entry's second
// column says 内置 or 自定义.
class TemplateTree : public QTreeWidget {
  Q_OBJECT

 public:
  static const QString kShipped;  // "内置"
  static const QString kCustom;   // "自定义"

  explicit TemplateTree(QWidget* parent = nullptr);
  void fill(const StudioSession& session, const std::vector<ScriptKind>& kinds);
  // Marks every entry anew from the user's folder.
  void refresh_marks(const StudioSession& session);
  QTreeWidgetItem* item_of(const std::string& entry) const;
  // Selects the entry's item and scrolls to it; false when not listed.
  bool select_entry(const std::string& entry);
  QString mark_of(const std::string& entry) const;
  // Shows only the entries whose name holds `text` (and their kinds and
  // groups, opened); an empty text shows everything again.
  void filter(const QString& text);

 signals:
  void entry_chosen(const QString& entry);

 private:
  std::map<std::string, QTreeWidgetItem*> items_;
};

}  // namespace quillet::ui
