// Writes the template store and its data files from the tables in this
// folder. Run it from the top of the source tree (or pass the assets folder);
// the output is deterministic and committed.
#include <QByteArray>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "startup_artwork.h"
#include "template_painter.h"
#include "template_spec.h"

using namespace quillet::assets;

namespace {

bool write_ninja_list(const QString& path) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& ninja : arena_ninjas()) {
    list.push_back({{"rzwyID", ninja.id}, {"rzmc", ninja.name}});
  }
  nlohmann::ordered_json document = {{"list", list}};
  std::ofstream file(path.toStdString(), std::ios::binary);
  file << document.dump(2, ' ', false) << "\n";
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString assets = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
  const QDir templates(assets + "/templates");

  std::vector<TemplateSpec> all;
  for (auto table :
       {jjc_templates, fight_templates, menu_templates, peak_trial_templates, twin_trial_templates,
        attack_defense_templates, bond_duel_templates, champion_trial_templates,
        seal_trial_templates, alliance_templates, common_templates, sa_templates, yabiao_templates,
        good_level_templates, question_templates, ninja_fragments_templates,
        ninja_talisman_templates, hot_spring_templates, dreamland_templates}) {
    auto arts = table();
    all.insert(all.end(), arts.begin(), arts.end());
  }
  int written = 0;
  for (const auto& art : all) {
    const QString dir = templates.filePath(QString::fromStdString(art.dir));
    QDir().mkpath(dir);
    const QString file = dir + "/" + QString::fromStdString(art.name);
    if (!paint_template(art).save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
      return 1;
    }
    ++written;
  }
  if (!write_ninja_list(templates.filePath("jjc/NinjiaID.json"))) {
    std::fprintf(stderr, "cannot write NinjiaID.json\n");
    return 1;
  }
  const QString startup = assets + "/startup";
  QDir().mkpath(startup);
  if (!paint_startup_artwork().save(startup + "/naruto.png", "PNG")) {
    std::fprintf(stderr, "cannot write the start-up artwork\n");
    return 1;
  }
  if (!write_home_art(assets))
    return 1;
  std::printf("wrote %d templates under %s\n", written, templates.path().toLocal8Bit().constData());
  return 0;
}
