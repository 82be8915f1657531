#include "scripts/trials/lobby_frame_script.h"

#include <stdexcept>

#include "platform/print_sink.h"

namespace quillet {

namespace {

const char* const kArenaMarks[] = {"jjc_gohome.png", "jjc_victory.png", "jjc_defeat.png"};

}  // namespace

ArenaOptions with_advanced_mode(ArenaOptions options) {
  options.advanced_mode = true;
  return options;
}

LobbyFrameScript::LobbyFrameScript(std::string device, std::string adb, ArenaOptions arena_options,
                                   Runtime runtime, LobbySetup setup)
    : ArenaScript(std::move(device), std::move(adb), with_advanced_mode(std::move(arena_options)),
                  runtime),
      setup_(std::move(setup)),
      member_recognizer_(setup_.template_dir, runtime) {
  for (const auto& name : setup_.template_names) {
    auto image = member_recognizer_.load_template(name + ".png");
    if (!image)
      throw std::runtime_error(setup_.texts.template_missing + name);
    templates_[name] = *image;
  }
  // The arena's own marks, read once rather than on every frame.
  for (const char* name : kArenaMarks) {
    if (auto image = recognizer.load_template(name))
      arena_templates_[name] = *image;
  }
}

void LobbyFrameScript::fail(const std::string& message) const {
  throw std::runtime_error(message);
}

const cv::Mat& LobbyFrameScript::member_template(const std::string& name) const {
  return templates_.at(name);
}

LobbyFrameScript::DecisionScope::DecisionScope(LobbyFrameScript& script)
    : script_(script), outer_(!script.deciding_) {
  if (outer_) {
    script_.searches_.clear();
    script_.deciding_ = true;
  }
}

LobbyFrameScript::DecisionScope::~DecisionScope() {
  if (outer_) {
    script_.searches_.clear();
    script_.deciding_ = false;
  }
}

std::optional<MatchResult> LobbyFrameScript::search(const ImageRecognizer& by, const cv::Mat& image,
                                                    const cv::Mat& templ, double threshold) {
  if (!deciding_)
    return by.match_template(image, templ, threshold);
  // A cut of the frame is told apart by where it starts and its size.
  auto& entry = searches_[SearchKey{&by, image.data, image.cols, image.rows}];
  if (!entry)
    entry = std::make_unique<FrameSearch>(by, image);
  return entry->match_template(templ, threshold);
}

std::optional<MatchResult> LobbyFrameScript::match_member(const cv::Mat& image,
                                                          const std::string& name,
                                                          double threshold) {
  return search(member_recognizer_, image, member_template(name), threshold);
}

std::optional<MatchResult> LobbyFrameScript::_match(const cv::Mat& frame, const std::string& name,
                                                    double threshold) {
  return match_member(frame, name, threshold);
}

bool LobbyFrameScript::arena_seen(const cv::Mat& frame, const std::string& name, double threshold) {
  auto found = arena_templates_.find(name);
  if (found == arena_templates_.end())
    return false;
  return search(recognizer, frame, found->second, threshold).has_value();
}

void LobbyFrameScript::_click(int x, int y) {
  if (!running)
    return;
  mouse->click(x, y);
  last_click = now();
}

void LobbyFrameScript::_set_phase(const std::string& next) {
  phase = next;
  phase_started = now();
}

double LobbyFrameScript::phase_limit() const {
  if (phase == "matching")
    return MATCH_TIMEOUT;
  if (phase == "battle")
    return BATTLE_TIMEOUT;
  return RETURN_TIMEOUT;  // "lobby" and "returning" both allow 90 s
}

void LobbyFrameScript::start() {
  begin_run(running, stop_asked);
  coordinate_executor.start();
  reset_run_state();
  _set_phase(setup_.first_phase);
  print(setup_.texts.start_line);
  const std::string stopped = "[" + setup_.texts.mode + "] 已停止";
  std::optional<double> failing_since;
  try {
    while (running) {
      auto frame = capture_frame();
      if (!frame) {
        const double failed_at = now();
        if (!failing_since)
          failing_since = failed_at;
        if (failed_at - *failing_since > setup_.capture_limit)
          fail(setup_.texts.capture_error);
      } else {
        failing_since.reset();
        if (frame->rows != 720 || frame->cols != 1280)
          fail(setup_.resolution_error);
        handle_frame(*frame);
      }
      if (!_sleep_with_check(1))
        break;
    }
  } catch (const std::exception& error) {
    if (!setup_.failure_prefix.empty())
      print(setup_.failure_prefix + error.what());
    stop();
    print(stopped);
    throw;
  } catch (...) {
    stop();
    print(stopped);
    throw;
  }
  stop();
  print(stopped);
}

void LobbyFrameScript::handle_frame(const cv::Mat& frame) {
  DecisionScope scope(*this);
  const double now_seconds = now();
  if (is_lobby(frame)) {
    lobby_decision(frame, now_seconds);
  } else {
    away_decision(frame, now_seconds);
  }
}

void LobbyFrameScript::lobby_decision(const cv::Mat& frame, double now_seconds) {
  if (phase == "matching") {
    // The first press may not have taken; no limit while the lobby shows.
    if (repress_while_matching() && now_seconds - last_click >= MATCH_RETRY_INTERVAL &&
        now_seconds - phase_started < 30) {
      if (auto button = _match(frame, "match", 0.84))
        _click(button->center.x, button->center.y);
    }
    return;
  }
  if (phase != "lobby") {
    _set_phase("lobby");
    print(setup_.texts.back_in_lobby);
    on_back_in_lobby();
  }
  if (lobby_stop_check() || lobby_hold(frame, now_seconds))
    return;
  if (now_seconds - last_click < 2)
    return;
  auto button = _match(frame, "match", 0.84);
  if (!button)
    return;
  _click(button->center.x, button->center.y);
  _set_phase("matching");
  print(setup_.texts.start_matching);
}

void LobbyFrameScript::away_decision(const cv::Mat& frame, double now_seconds) {
  if (matching_prompt(frame, now_seconds) || battle_step(frame))
    return;
  if (result_step(now_seconds, victory_seen(frame), defeat_seen(frame)))
    return;
  if (away_prompt(frame, now_seconds))
    return;
  phase_timeout_step(now_seconds);
}

bool LobbyFrameScript::battle_step(const cv::Mat& frame) {
  if ((phase != "lobby" && phase != "matching") || !arena_seen(frame, "jjc_gohome.png", 0.85))
    return false;
  if (!enter_battle()) {
    if (!running)
      return true;  // a stop, not an entry that failed
    fail(setup_.texts.battle_entry_error);
  }
  if (!running)  // stopped during the opening: its setup was not all done
    return true;
  _set_phase("battle");
  print(setup_.texts.battle_entered);
  return true;
}

bool LobbyFrameScript::victory_seen(const cv::Mat& frame) {
  return _match(frame, "victory_tag", 0.85) || arena_seen(frame, "jjc_victory.png", 0.8);
}

bool LobbyFrameScript::defeat_seen(const cv::Mat& frame) {
  return _match(frame, "defeat_tag", 0.85) || arena_seen(frame, "jjc_defeat.png", 0.8);
}

void LobbyFrameScript::count_result(bool win) {
  if (win) {
    ++win_count;
  } else {
    ++loss_count;
  }
}

std::string LobbyFrameScript::tally_line() const {
  return prefix() + "结算：" + std::to_string(win_count) + "胜 " + std::to_string(loss_count) +
         "负";
}

bool LobbyFrameScript::result_step(double now_seconds, bool victory, bool defeat) {
  if (!victory && !defeat)
    return false;
  if (phase != "returning") {
    count_result(victory);  // a frame with both marks counts as a win
    _set_phase("returning");
    print(tally_line());
    if (after_result_stop_check())
      return true;
  }
  if (now_seconds - phase_started > RETURN_TIMEOUT)
    fail(setup_.texts.return_error);
  if (now_seconds - last_click >= 3)
    _click(640, 680);
  return true;
}

void LobbyFrameScript::phase_timeout_step(double now_seconds) {
  if (now_seconds - phase_started > phase_limit())
    fail(phase_timeout_message());
}

TemplateUses lobby_frame_templates(const std::string& dir) {
  TemplateUses uses = uses_in(dir, {"match.png"}, 0.84);
  append_uses(uses, uses_in(dir, {"victory_tag.png", "defeat_tag.png"}, 0.85));
  append_uses(uses, uses_in("jjc", {"jjc_gohome.png"}, 0.85));
  append_uses(uses, uses_in("jjc", {"jjc_victory.png", "jjc_defeat.png"}, 0.8));
  append_uses(uses, arena_battle_templates());
  return uses;
}

}  // namespace quillet
