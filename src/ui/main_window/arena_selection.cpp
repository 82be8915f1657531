#include "ui/main_window/arena_selection.h"

#include "platform/print_sink.h"

namespace quillet::ui {

bool validate_arena_selection(const ArenaSelection& selection) {
  if (selection.operation_type == 0) {
    print("错误：高阶模式未选择操作类型，请先选择操作类型后重试");
    return false;
  }
  if (selection.ninjas.empty() && selection.scripts.empty()) {
    print("错误：高阶模式未选择任何忍者或坐标脚本，请先配置后重试");
    return false;
  }
  return true;
}

ArenaOptions arena_stage_options(ArenaOptions settings, int operation_type) {
  settings.advanced_mode = true;
  settings.enable_ultimates = operation_type == 1;
  if (operation_type == 1)
    settings.selected_scripts.clear();
  if (operation_type == 2)
    settings.selected_ninjas.clear();
  return settings;
}

}  // namespace quillet::ui
