#pragma once

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "scripts/arena/arena_script.h"

namespace quillet {

// The lines of one lobby trial; the run's errors carry the last six.
struct LobbyTexts {
  std::string mode;  // "巅峰试炼": the "[巅峰试炼]" prefix and the stopped line
  std::string start_line;
  std::string back_in_lobby;
  std::string start_matching;
  std::string battle_entered;
  std::string battle_entry_error;
  std::string return_error;
  std::string phase_timeout_error;
  std::string capture_error;
  std::string template_missing;  // followed by the template's name
};

// What a member brings to the frame: its template folder and names, its
// lines and how long captures may fail before the run ends.
struct LobbySetup {
  std::string template_dir;
  std::vector<std::string> template_names;
  LobbyTexts texts;
  double capture_limit = 90;
  std::string first_phase = "lobby";
  std::string resolution_error = "请将游戏分辨率设置为1280×720";
  // When set, an error that ends the run is logged with it in front first.
  std::string failure_prefix;
};

// A lobby trial played one frame at a time: about once a second a capture,
// and from that frame and the phase at most one tap. The member presses
// the lobby's match button, the arena's battle entry plays the battle, the
// result is counted from the result screen and tapped away. Every fatal
// condition ends the run with an error that leaves start() after the
// stopped line.
class LobbyFrameScript : public ArenaScript {
 public:
  static constexpr double MATCH_TIMEOUT = 180;
  static constexpr double BATTLE_TIMEOUT = 1200;
  static constexpr double RETURN_TIMEOUT = 90;
  static constexpr double MATCH_RETRY_INTERVAL = 5;

  LobbyFrameScript(std::string device_id, std::string adb_path, ArenaOptions options,
                   Runtime runtime, LobbySetup setup);

  void start() override;
  virtual void handle_frame(const cv::Mat& frame);
  virtual bool is_lobby(const cv::Mat& frame) = 0;

  std::optional<MatchResult> _match(const cv::Mat& frame, const std::string& name,
                                    double threshold = 0.82);
  void _click(int x, int y);
  void _set_phase(const std::string& next);

  std::string phase = "lobby";
  double phase_started = 0;
  // Far in the past, so the first tap is never held back.
  double last_click = -std::numeric_limits<double>::infinity();

 protected:
  [[noreturn]] void fail(const std::string& message) const;
  const LobbyTexts& texts() const { return setup_.texts; }
  const cv::Mat& member_template(const std::string& name) const;
  // A member template searched in any image (a frame or a cut of one).
  std::optional<MatchResult> match_member(const cv::Mat& image, const std::string& name,
                                          double threshold);
  bool arena_seen(const cv::Mat& frame, const std::string& name, double threshold);

  // Keeps the grey form of the frame and of each of its cuts for the length
  // of one decision, so the many searches of a frame make it grey once.
  class DecisionScope {
   public:
    explicit DecisionScope(LobbyFrameScript& script);
    ~DecisionScope();
    DecisionScope(const DecisionScope&) = delete;
    DecisionScope& operator=(const DecisionScope&) = delete;

   private:
    LobbyFrameScript& script_;
    bool outer_;
  };
  std::string prefix() const { return "[" + setup_.texts.mode + "] "; }

  // Drops the searches kept for the decision's frame before a decision
  // takes fresh captures of its own.
  void forget_searches() { searches_.clear(); }

  // The shared steps, for members that order them their own way.
  bool battle_step(const cv::Mat& frame);
  bool result_step(double now, bool victory, bool defeat);
  void phase_timeout_step(double now);

  // Hooks of the skeleton decision; the defaults are the plain member's.
  virtual void reset_run_state() {}
  virtual bool repress_while_matching() const { return true; }
  virtual void on_back_in_lobby() {}
  virtual bool lobby_stop_check() { return false; }
  virtual bool lobby_hold(const cv::Mat&, double) { return false; }
  virtual bool matching_prompt(const cv::Mat&, double) { return false; }
  virtual void count_result(bool win);
  virtual std::string tally_line() const;
  virtual bool after_result_stop_check() { return false; }
  virtual bool away_prompt(const cv::Mat&, double) { return false; }
  virtual std::string phase_timeout_message() const { return setup_.texts.phase_timeout_error; }
  virtual bool victory_seen(const cv::Mat& frame);
  virtual bool defeat_seen(const cv::Mat& frame);

 private:
  void lobby_decision(const cv::Mat& frame, double now);
  void away_decision(const cv::Mat& frame, double now);
  double phase_limit() const;
  // The search of this image by that recognizer within the current decision
  // (a fresh one outside a decision).
  std::optional<MatchResult> search(const ImageRecognizer& by, const cv::Mat& image,
                                    const cv::Mat& templ, double threshold);

  using SearchKey = std::tuple<const ImageRecognizer*, const uchar*, int, int>;
  std::map<SearchKey, std::unique_ptr<FrameSearch>> searches_;
  bool deciding_ = false;
  LobbySetup setup_;
  ImageRecognizer member_recognizer_;
  std::map<std::string, cv::Mat> templates_;
  std::map<std::string, cv::Mat> arena_templates_;
};

ArenaOptions with_advanced_mode(ArenaOptions options);

// What the frame itself searches for a member whose templates lie in `dir`
// ("peak_trial"): the member's match button and result tags, the arena's
// battle and result marks, and the arena's battle entry.
TemplateUses lobby_frame_templates(const std::string& dir);

}  // namespace quillet
