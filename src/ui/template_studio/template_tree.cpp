#include "ui/template_studio/template_tree.h"

#include <QHeaderView>
#include <algorithm>

#include "ui/main_window/navigation.h"
#include "ui/template_studio/studio_session.h"

namespace quillet::ui {

const QString TemplateTree::kShipped = "内置";
const QString TemplateTree::kCustom = "自定义";

namespace {

constexpr int kEntryRole = Qt::UserRole + 1;

}  // namespace

QString kind_label(const ScriptKind& kind) {
  return QString::fromStdString(kind.entries.empty() ? kind.id : kind.entries.front().label);
}

QString kind_label_of(const std::vector<ScriptKind>& kinds, const std::string& id) {
  for (const ScriptKind& kind : kinds) {
    if (kind.id == id)
      return kind_label(kind);
  }
  return QString::fromStdString(id);
}

std::vector<StudioTreeRow> studio_tree_rows(const std::vector<CatalogueEntry>& catalogue,
                                            const std::vector<ScriptKind>& kinds) {
  std::map<std::string, std::pair<int, QString>> kind_order;  // id -> (place, label)
  for (size_t i = 0; i < kinds.size(); ++i)
    kind_order[kinds[i].id] = {int(i), kind_label(kinds[i])};
  const QStringList groups = Navigation::function_names();
  struct Keyed {
    int group_place, kind_place;
    StudioTreeRow row;
  };
  std::vector<Keyed> keyed;
  for (const CatalogueEntry& e : catalogue) {
    StudioTreeRow row{QString::fromStdString(e.group), "—", e.entry};
    int kind_place = int(kinds.size());
    if (!e.kinds.empty()) {
      auto found = kind_order.find(e.kinds.front());
      row.kind = found == kind_order.end() ? QString::fromStdString(e.kinds.front())
                                           : found->second.second;
      if (found != kind_order.end())
        kind_place = found->second.first;
    }
    if (row.group.isEmpty())
      row.group = "其他";
    const int group_place = groups.indexOf(row.group);
    keyed.push_back({group_place < 0 ? int(groups.size()) : group_place, kind_place, row});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.group_place != b.group_place)
      return a.group_place < b.group_place;
    if (a.row.group != b.row.group)
      return a.row.group < b.row.group;
    if (a.kind_place != b.kind_place)
      return a.kind_place < b.kind_place;
    return a.row.entry < b.row.entry;
  });
  std::vector<StudioTreeRow> rows;
  for (auto& k : keyed)
    rows.push_back(std::move(k.row));
  return rows;
}

TemplateTree::TemplateTree(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("studioTree");
  setColumnCount(2);
  setHeaderLabels({"模板", "来源"});
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextElideMode(Qt::ElideLeft);
  setIndentation(14);
  setUniformRowHeights(true);
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (current && current->data(0, kEntryRole).isValid())
      emit entry_chosen(current->data(0, kEntryRole).toString());
  });
}

void TemplateTree::fill(const StudioSession& session, const std::vector<ScriptKind>& kinds) {
  clear();
  items_.clear();
  QTreeWidgetItem* group = nullptr;
  QTreeWidgetItem* kind = nullptr;
  for (const StudioTreeRow& row : studio_tree_rows(session.catalogue(), kinds)) {
    if (!group || group->text(0) != row.group) {
      group = new QTreeWidgetItem(this, {row.group});
      kind = nullptr;
    }
    if (!kind || kind->text(0) != row.kind)
      kind = new QTreeWidgetItem(group, {row.kind});
    const QString entry = QString::fromStdString(row.entry);
    // Under its kind the file name says enough; the whole entry is the tooltip.
    auto* item = new QTreeWidgetItem(kind, {entry.section('/', -1)});
    item->setData(0, kEntryRole, entry);
    item->setToolTip(0, entry);
    items_[row.entry] = item;
  }
  refresh_marks(session);
}

void TemplateTree::refresh_marks(const StudioSession& session) {
  for (const auto& [entry, item] : items_) {
    const bool custom = session.is_custom(entry);
    item->setText(1, custom ? kCustom : kShipped);
    item->setForeground(1, QColor(custom ? "#3e8a69" : "#9a8a79"));
  }
}

QTreeWidgetItem* TemplateTree::item_of(const std::string& entry) const {
  auto found = items_.find(entry);
  return found == items_.end() ? nullptr : found->second;
}

bool TemplateTree::select_entry(const std::string& entry) {
  QTreeWidgetItem* item = item_of(entry);
  if (!item)
    return false;
  setCurrentItem(item);
  scrollToItem(item);
  return true;
}

void TemplateTree::filter(const QString& text) {
  const QString wanted = text.trimmed();
  for (int g = 0; g < topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = topLevelItem(g);
    int group_shown = 0;
    for (int k = 0; k < group->childCount(); ++k) {
      QTreeWidgetItem* kind = group->child(k);
      int kind_shown = 0;
      for (int e = 0; e < kind->childCount(); ++e) {
        QTreeWidgetItem* item = kind->child(e);
        const bool shown =
            wanted.isEmpty() ||
            item->data(0, kEntryRole).toString().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        kind_shown += shown ? 1 : 0;
      }
      kind->setHidden(kind_shown == 0);
      kind->setExpanded(!wanted.isEmpty() && kind_shown > 0);
      group_shown += kind_shown;
    }
    group->setHidden(group_shown == 0);
    group->setExpanded(wanted.isEmpty() ? g == 0 : group_shown > 0);
  }
}

QString TemplateTree::mark_of(const std::string& entry) const {
  QTreeWidgetItem* item = item_of(entry);
  return item ? item->text(1) : QString();
}

}  // namespace quillet::ui
