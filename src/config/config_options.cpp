#include "config/config_options.h"

namespace quillet {

const std::vector<std::string>& ConfigOptions::countries() {
  static const std::vector<std::string> values{"波之国", "死亡森林", "木叶森林", "终末谷",
                                               "风之国"};
  return values;
}

const std::vector<std::string>& ConfigOptions::flip_difficulties() {
  static const std::vector<std::string> values{"新手难度", "简单难度", "中等难度", "困难难度"};
  return values;
}

const std::vector<std::string>& ConfigOptions::haijiao_modes() {
  static const std::vector<std::string> values{"刷阅历", "最优解测试", "海上漂流者事件检测"};
  return values;
}

const std::vector<std::string>& ConfigOptions::event_codes_a() {
  static const std::vector<std::string> values{"0,1,3",       "1,1,2",       "1,1,3",
                                               "0,1,1",       "0,1,3|0,2,2", "1,1,2|0,2,2",
                                               "1,1,3|0,2,2", "0,1,1|0,2,2"};
  return values;
}

const std::vector<std::string>& ConfigOptions::event_codes_b() {
  static const std::vector<std::string> values(event_codes_a().begin(),
                                               event_codes_a().begin() + 4);
  return values;
}

const std::vector<int>& ConfigOptions::purchase_resets() {
  static const std::vector<int> values{0, 1, 2, 3};
  return values;
}

const std::vector<int>& ConfigOptions::scholar_settings() {
  static const std::vector<int> values{0, 1, 2, 3, 4, 5};
  return values;
}

const std::vector<int>& ConfigOptions::shutdown_seconds() {
  static const std::vector<int> values{10, 1800, 3600, 7200, 14400, 28800, 43200, 86400};
  return values;
}

const std::vector<std::string>& ConfigOptions::battle_modes() {
  static const std::vector<std::string> values{"rank", "entertainment"};
  return values;
}

const std::vector<int>& ConfigOptions::match_limits() {
  static const std::vector<int> values{0, 1, 2, 3, 5, 10, 20, 30, 50};
  return values;
}

const std::vector<std::string>& ConfigOptions::attack_strategies() {
  static const std::vector<std::string> values{"daily", "rewards", "default"};
  return values;
}

}  // namespace quillet
