#include "ui/main_window/navigation.h"

#include <map>
#include <set>

namespace quillet::ui {

const QString Navigation::kHome = "首页";
const QString Navigation::kAnnouncement = "Quill公告";
const QString Navigation::kDaily = "日常任务";
const QString Navigation::kPipelines = "日常组合技";
const QString Navigation::kArena = "竞技场功能";
const QString Navigation::kRotating = "轮转活动";
const QString Navigation::kSummer = "\"侠隐谜踪\"夏活合集";
const QString Navigation::kDebug = "ADB连接调试功能";
const QString Navigation::kStudio = "模板工坊";

const std::vector<NavSection>& Navigation::sections() {
  static const std::vector<NavSection> table{
      {"总览", {kHome, kAnnouncement}},  {"日常", {kDaily, kPipelines}},
      {"核心活动", {kArena, kRotating}}, {"限时活动", {kSummer}},
      {"调试工具", {kDebug, kStudio}},
  };
  return table;
}

const QStringList& Navigation::function_names() {
  static const QStringList names = [] {
    QStringList all;
    for (const auto& section : sections())
      all += section.functions;
    return all;
  }();
  return names;
}

QString Navigation::icon_for(const QString& function_name) {
  static const std::map<QString, QString> icons{
      {kHome, "leaf"},           {kAnnouncement, "scroll"}, {kDaily, "scroll"},
      {kPipelines, "books"},     {kArena, "arena"},         {kRotating, "champion"},
      {kSummer, "minato_kunai"}, {kDebug, "terminal"},      {kStudio, "kunai"},
  };
  auto found = icons.find(function_name);
  return found == icons.end() ? "scroll" : found->second;
}

FunctionMeta Navigation::meta_for(const QString& function_name) {
  static const std::map<QString, FunctionMeta> meta{
      {kDaily,
       {"工作台 · 日常",
        "每天一次的固定流程：联军试炼、押镖、生存探险、忍者碎片扫荡、温泉与忍符许愿。"}},
      {kPipelines, {"工作台 · 组合", "把多个日常脚本串成一条流水线，启动一次即可按顺序跑完。"}},
      {kArena,
       {"对战 · 竞技场", "基础挂机按胜负条件自动停止；高阶模式可按回合释放奥义或执行坐标脚本。"}},
      {kRotating, {"对战 · 轮转", "幻境探险、封印试炼、羁绊对决等轮换活动的自动挂机入口。"}},
      {kSummer, {"活动 · 侠隐谜踪", "夏季活动合集：潮乐渔歌钓鱼、遗迹探险刷经验与海角客栈。"}},
      {kDebug, {"调试 · 连接", "不运行游戏脚本，只验证 ADB 连接、截图、点击与图像识别链路。"}},
  };
  auto found = meta.find(function_name);
  return found == meta.end() ? FunctionMeta{} : found->second;
}

QStringList Navigation::scripts_for(const QString& function_name) {
  static const std::map<QString, QStringList> scripts{
      {kDaily,
       {"联军试炼", "押镖", "押镖×2", "生存探险", "一键扫荡忍者碎片", "自动泡温泉", "忍符许愿"}},
      {kPipelines,
       {"联军试炼→生存探险→忍者碎片扫荡", "联军试炼→生存探险→竞技场",
        "联军试炼→生存探险→忍者碎片扫荡→竞技场", "押镖×2→联军试炼→生存探险→忍者碎片扫荡→竞技场"}},
      {kArena, {"基础自动挂机", "高阶自定义挂机"}},
      {kRotating,
       {"幻境探险", "封印试炼", "羁绊对决", "攻防特训", "双生试炼", "巅峰试炼", "冠军赛"}},
      {kSummer, {"潮乐渔歌(单轮钓鱼)", "潮乐渔歌(5轮钓鱼)", "遗迹探险(刷经验)", "海角客栈"}},
      {kDebug, {"连接测试", "截图测试", "鼠标点击测试", "坐标脚本调试", "识别一手测试"}},
  };
  auto found = scripts.find(function_name);
  return found == scripts.end() ? QStringList{} : found->second;
}

bool Navigation::scripts_disabled(const QString& function_name) {
  return function_name == kSummer;
}

const QStringList& Navigation::card_keys() {
  static const QStringList keys{"empty",    "yabiao",      "sa",           "sweep",    "hot_spring",
                                "talisman", "arena_match", "attack",       "twin",     "peak",
                                "champion", "seal",        "basic",        "advanced", "flip",
                                "haijiao",  "fishing",     "summer_closed"};
  return keys;
}

namespace {

// Each card's title and upper-case hint; the retired cards have neither.
const std::pair<QString, QString>* card_labels(const QString& key) {
  static const std::map<QString, std::pair<QString, QString>> cards{
      {"empty", {"运行提示", "BEFORE RUN"}},
      {"yabiao", {"押镖设置", "YABIAO"}},
      {"sa", {"生存探险设置", "SURVIVAL"}},
      {"sweep", {"忍者碎片扫荡设置", "SWEEP"}},
      {"hot_spring", {"温泉设置", "HOT SPRING"}},
      {"talisman", {"忍符许愿设置", "TALISMAN"}},
      {"arena_match", {"竞技场匹配设置", "MATCH"}},
      {"attack", {"攻防特训设置", "TRAINING"}},
      {"twin", {"双生试炼设置", "TWIN"}},
      {"peak", {"巅峰试炼设置", "PEAK"}},
      {"champion", {"冠军试炼设置", "CHAMPION"}},
      {"seal", {"封印试炼设置", "SEAL TRIAL"}},
      {"basic", {"基础模式设置", "BASIC"}},
      {"advanced", {"高阶模式设置", "ADVANCED"}},
      {"summer_closed", {"侠隐谜踪夏活合集", "已结束"}},
  };
  auto found = cards.find(key);
  return found == cards.end() ? nullptr : &found->second;
}

}  // namespace

QString Navigation::card_title(const QString& key) {
  const auto* labels = card_labels(key);
  return labels ? labels->first : QString();
}

QString Navigation::card_hint(const QString& key) {
  const auto* labels = card_labels(key);
  return labels ? labels->second : QString();
}

QStringList Navigation::visible_cards(const QString& function_name, const QString& script_name) {
  std::set<QString> wanted;
  if (function_name == kDaily) {
    static const std::map<QString, QString> by_script{{"生存探险", "sa"},
                                                      {"一键扫荡忍者碎片", "sweep"},
                                                      {"自动泡温泉", "hot_spring"},
                                                      {"忍符许愿", "talisman"}};
    if (script_name.startsWith("押镖")) {
      wanted.insert("yabiao");
    } else if (by_script.count(script_name)) {
      wanted.insert(by_script.at(script_name));
    }
  } else if (function_name == kPipelines) {
    wanted.insert("sa");
    if (script_name.contains("押镖"))
      wanted.insert("yabiao");
    if (script_name.contains("碎片"))
      wanted.insert("sweep");
    if (script_name.contains("竞技场")) {
      wanted.insert("arena_match");
      wanted.insert("advanced");
    }
  } else if (function_name == kArena) {
    wanted.insert("arena_match");
    wanted.insert(script_name == "高阶自定义挂机" ? "advanced" : "basic");
  } else if (function_name == kRotating) {
    static const std::map<QString, QString> by_script{
        {"封印试炼", "seal"}, {"羁绊对决", "basic"}, {"攻防特训", "attack"},
        {"双生试炼", "twin"}, {"巅峰试炼", "peak"},  {"冠军赛", "champion"}};
    if (by_script.count(script_name))
      wanted.insert(by_script.at(script_name));
  } else if (function_name == kSummer) {
    wanted.insert("summer_closed");
  }
  if (wanted.empty())
    wanted.insert("empty");
  QStringList ordered;
  for (const QString& key : card_keys()) {
    if (wanted.count(key))
      ordered << key;
  }
  return ordered;
}

}  // namespace quillet::ui
