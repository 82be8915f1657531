#include "scripts/daily/daily_combination_script.h"

#include <stdexcept>

#include "platform/print_sink.h"
#include "platform/stack_trace.h"

namespace quillet {

namespace {

const char* const kBanner = "========================================";
constexpr int kMainScreenWait = 10;

}  // namespace

DailyCombinationScript::DailyCombinationScript(DailyCombinationOptions pipeline_options,
                                               Runtime runtime, DailyStageFactories factories,
                                               DailyScreenFactory make_screen)
    : options(std::move(pipeline_options)),
      runtime_(std::move(runtime)),
      factories_(std::move(factories)),
      make_screen_(std::move(make_screen)) {}

std::string DailyCombinationScript::order_line(const DailyCombinationOptions& o) {
  if (o.include_yabiao && o.include_arena)
    return "执行顺序: 押镖×2 → 联军试炼 → 生存探险 → 忍者碎片扫荡 → 竞技场";
  if (o.include_arena && o.skip_ninja_fragments)
    return "执行顺序: 联军试炼 → 生存探险 → 竞技场";
  if (o.include_arena)
    return "执行顺序: 联军试炼 → 生存探险 → 忍者碎片扫荡 → 竞技场";
  return "执行顺序: 联军试炼 → 生存探险 → 忍者碎片扫荡";
}

const DailyCombinationScript::StageText& DailyCombinationScript::text_of(Slot slot) {
  static const StageText texts[kSlotCount] = {
      {"押镖×2", "[押镖] 开始执行押镖×2...", "[押镖] 押镖×2执行完成"},
      {"联军试炼", "[阶段1/4] 开始执行联军试炼...", "[阶段1/4] 联军试炼执行完成"},
      {"生存探险", "[阶段2/4] 开始执行生存探险...", "[阶段2/4] 生存探险执行完成"},
      {"忍者碎片扫荡", "[阶段3/4] 开始执行忍者碎片扫荡...", "[阶段3/4] 忍者碎片扫荡执行完成"},
      {"竞技场", "[阶段4/4] 开始执行竞技场（高阶模式）...", "[阶段4/4] 竞技场执行完成"},
  };
  return texts[slot];
}

void DailyCombinationScript::start() {
  begin_run(running, stop_asked);
  print(kBanner);
  print("日常组合技脚本已启动");
  print(order_line(options));
  print(kBanner);
  try {
    run_steps();
  } catch (const std::exception& error) {
    print(std::string("日常组合技执行异常: ") + error.what());
    write_traceback(error);
  } catch (...) {
    print("日常组合技执行异常: unknown error");
  }
  running = false;
  release();
}

void DailyCombinationScript::stop() {
  ask_stop(running, stop_asked);
  decltype(stages_) held;
  {
    std::lock_guard<std::mutex> lock(stages_mutex_);
    held = stages_;
  }
  for (Slot slot : {kAlliance, kSurvival, kFragments, kArena, kEscort}) {
    if (held[slot])
      held[slot]->stop();
  }
  print("日常组合技脚本已停止");
}

void DailyCombinationScript::release() {
  decltype(stages_) released;
  {
    std::lock_guard<std::mutex> lock(stages_mutex_);
    released.swap(stages_);
  }
  screen_.reset();
  // `released` frees the stages here, outside the lock; a stop() holding
  // one keeps it alive until its call returns.
}

DailyScreen& DailyCombinationScript::screen() {
  if (!screen_)
    screen_ = make_screen_(options, runtime_);
  return *screen_;
}

void DailyCombinationScript::run_steps() {
  if (!running)
    return;
  if (options.include_yabiao) {
    if (!run_stage(kEscort))
      return;
    confirm_back_on_main_screen(kEscort);
  }
  if (!wait_for_main_screen())
    return;
  for (Slot slot : {kAlliance, kSurvival, kFragments}) {
    if (slot == kFragments && options.skip_ninja_fragments)
      continue;
    if (!run_stage(slot))
      return;
    confirm_back_on_main_screen(slot);
  }
  if (options.include_arena && !arena_step())
    return;
  print(kBanner);
  print("日常组合技执行完成");
  print(kBanner);
}

bool DailyCombinationScript::run_stage(Slot slot) {
  const StageText& text = text_of(slot);
  print(std::string("\n") + text.start_line);
  const DailyStageFactory* const by_slot[kSlotCount] = {&factories_.escort, &factories_.alliance,
                                                        &factories_.survival, &factories_.fragments,
                                                        &factories_.arena};
  const DailyStageFactory& factory = *by_slot[slot];
  if (!factory)
    throw std::logic_error(std::string("no stage built for ") + text.name);
  std::shared_ptr<DailyStage> stage = factory(options, runtime_);
  {
    std::lock_guard<std::mutex> lock(stages_mutex_);
    stages_[slot] = stage;
  }
  // A stop that came while the stage was being built is not lost: the
  // stage is then never started. One that comes after this test reaches
  // the stored stage through stop(), and the stage keeps it.
  if (running)
    stage->start();
  while (running && stage->running())
    pause_while_running(*runtime_.clock, running, 1.0);
  print(text.end_line);
  return running;
}

void DailyCombinationScript::confirm_back_on_main_screen(Slot slot) {
  pause_while_running(*runtime_.clock, running, 2.0);
  if (!running)  // stopped in the pause: no look and no word of the screen
    return;
  const std::string name = text_of(slot).name;
  if (screen().is_main_screen())
    print("[确认] " + name + "执行完毕，已回到主界面");
  else
    print("[警告] " + name + "执行完毕，未能确认回到主界面");
}

bool DailyCombinationScript::wait_for_main_screen() {
  print("\n[准备阶段] 检查是否在日组主界面...");
  if (screen().is_main_screen())
    return true;
  print("警告: 未在日组主界面，请手动切换到日常任务界面");
  for (int left = kMainScreenWait; left >= 1; --left) {
    if (!running)
      return false;
    if (screen().is_main_screen())
      return true;
    print("等待切换到日组主界面... (" + std::to_string(left) + ")");
    pause_while_running(*runtime_.clock, running, 1.0);
  }
  if (!running)  // stopped in the last pause: no failure of the wait
    return false;
  print("错误: 未能切换到日组主界面，脚本停止");
  return false;
}

bool DailyCombinationScript::arena_step() {
  if (!screen().navigate_to_arena(running)) {
    if (running)  // a stop is no failure of the way
      print("[错误] 导航到竞技场失败");
    return false;
  }
  if (!options.arena_validator) {
    print("[警告] 未提供竞技场验证器，跳过验证");
  } else if (!options.arena_validator()) {
    print("[错误] 竞技场高阶模式配置验证失败，组合技终止");
    return false;
  }
  return run_stage(kArena);
}

}  // namespace quillet
