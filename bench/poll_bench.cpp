// A script's waiting poll through the real adb client against quillet-simdevice
// (its own adb server and daemon), side by side in one run:
//
//   poll         what the arena does: Screenshot::capture_frame (adb started
//                with posix_spawn, the PNG decoded straight to BGR in kept
//                memory), then ImageRecognizer (templates read on every call,
//                sums and score map in the thread's kept memory)
//   floor        the same steps by a bare program with every buffer kept:
//                posix_spawn and read into a reserved buffer, imdecode into a
//                kept frame, the template read and decoded, cvtColor and
//                cv::matchTemplate into kept outputs, minMaxLoc
//   baseline     the reference before this work: QProcess (a fork of this
//                process) per capture, decode to RGBA then BGR, and every
//                search converting, correlating and summing afresh
//
// Each is measured for a one-template poll (the matchmaking wait) and a
// seven-template decision (the battle wait: all seven of the battle-state
// check are searched on the demo's preparation screen). Wall time is the
// median of interleaved rounds; CPU time (this process and its adb children)
// and minor page faults come from getrusage over all rounds. The baseline runs
// last, since every fork write-protects the other cases' kept memory.
//
// Usage: quillet_bench_poll [ROUNDS]   (default 20)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <QProcess>
#include <QStringList>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "adb/png_decode.h"
#include "adb/screenshot.h"
#include "image_recognition/image_conversion.h"
#include "image_recognition/image_recognizer.h"
#include "image_recognition/template_loader.h"
#include "platform/clock.h"
#include "support/adb_testbed.h"
#include "utils/resource_path.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kBattleState = {
    "jjc_victory.png",    "jjc_defeat.png",   "jjc_gohome.png", "jjc_fighting.png",
    "jjc_play_again.png", "jjc_paly_end.png", "jjc_ready.png"};
const std::vector<std::string> kOneTemplate = {"jjc_gohome.png"};

std::string template_path(const std::string& name) {
  return quillet::get_resource_path("assets/templates/jjc") + "/" + name;
}

// One poll: capture and search the names; gives how many were found.
using Poll = std::function<int(const std::vector<std::string>&)>;

// ---- poll: the code the scripts run --------------------------------------

struct RealPoll {
  quillet::Screenshot shot;
  quillet::ImageRecognizer recognizer{"assets/templates/jjc"};
  explicit RealPoll(const std::string& serial) : shot("adb", serial) {}
  int operator()(const std::vector<std::string>& names) {
    auto frame = shot.capture_frame();
    if (!frame)
      return -1;
    int found = 0;
    for (const auto& match : recognizer.recognize_each(frame, names, 0.7))
      found += match.has_value();
    return found;
  }
};

// ---- floor: a bare program with its buffers kept --------------------------

struct FloorPoll {
  std::vector<std::string> argv;
  std::string png;
  std::vector<char> templ_bytes;
  cv::Mat frame, frame_grey, templ, templ_grey, scores;
  explicit FloorPoll(const std::string& serial)
      : argv{"adb", "-s", serial, "shell", "screencap", "-p"} {
    png.reserve(16 << 20);
  }

  bool capture() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> args;
    for (auto& arg : argv)
      args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t pid;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed) {
      ::close(fds[0]);
      return false;
    }
    png.clear();
    char chunk[65536];
    for (ssize_t got; (got = ::read(fds[0], chunk, sizeof chunk)) > 0;)
      png.append(chunk, static_cast<size_t>(got));
    ::close(fds[0]);
    int status;
    ::waitpid(pid, &status, 0);
    const cv::Mat encoded(1, static_cast<int>(png.size()), CV_8UC1, png.data());
    cv::imdecode(encoded, cv::IMREAD_COLOR, &frame);
    return !frame.empty();
  }

  int operator()(const std::vector<std::string>& names) {
    if (!capture())
      return -1;
    cv::cvtColor(frame, frame_grey, cv::COLOR_BGR2GRAY);
    int found = 0;
    for (const auto& name : names) {
      std::ifstream file(template_path(name), std::ios::binary);
      templ_bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      cv::imdecode(templ_bytes, cv::IMREAD_COLOR, &templ);
      cv::cvtColor(templ, templ_grey, cv::COLOR_BGR2GRAY);
      cv::matchTemplate(frame_grey, templ_grey, scores, cv::TM_CCOEFF_NORMED);
      double best;
      cv::minMaxLoc(scores, nullptr, &best);
      found += best >= 0.7;
    }
    return found;
  }
};

// ---- baseline: fork per capture, everything afresh ------------------------

// The runner as it was: QProcess, which forks this process on Linux.
class ForkingRunner : public quillet::ProcessRunner {
 public:
  quillet::ProcessResult run(const std::vector<std::string>& argv, double timeout) override {
    QStringList arguments;
    for (size_t i = 1; i < argv.size(); ++i)
      arguments << QString::fromStdString(argv[i]);
    QProcess process;
    process.start(QString::fromStdString(argv.front()), arguments);
    quillet::ProcessResult result;
    if (!process.waitForStarted(-1))
      return result;
    result.started = true;
    process.closeWriteChannel();
    process.waitForFinished(static_cast<int>(timeout * 1000));
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    result.exit_code = process.exitCode();
    return result;
  }
};

struct BaselinePoll {
  quillet::Screenshot shot;
  explicit BaselinePoll(const std::string& serial)
      : shot("adb", serial, {},
             quillet::Runtime{std::make_shared<ForkingRunner>(),
                              std::make_shared<quillet::SystemClock>()}) {}
  int operator()(const std::vector<std::string>& names) {
    auto frame = quillet::pil_to_cv2(shot.capture_to_memory());
    if (!frame)
      return -1;
    int found = 0;
    for (const auto& name : names) {
      std::string error;
      auto templ = quillet::read_template_file(template_path(name), error);
      if (!templ)
        continue;
      cv::Mat frame_grey, templ_grey, scores;
      cv::cvtColor(*frame, frame_grey, cv::COLOR_BGR2GRAY);
      cv::cvtColor(*templ, templ_grey, cv::COLOR_BGR2GRAY);
      cv::matchTemplate(frame_grey, templ_grey, scores, cv::TM_CCOEFF_NORMED);
      double best;
      cv::minMaxLoc(scores, nullptr, &best);
      found += best >= 0.7;
    }
    return found;
  }
};

// ---- measurement ----------------------------------------------------------

struct Usage {
  double self_cpu = 0, child_cpu = 0;
  long minor_faults = 0;
  static Usage now() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](const rusage& u) {
      return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
             (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    return {seconds(self), seconds(children), self.ru_minflt};
  }
};

struct Figures {
  explicit Figures(std::string case_name) : name(std::move(case_name)) {}
  std::string name;
  std::vector<double> wall;
  Usage used;
  int found = 0;
  double median_ms() const {
    std::vector<double> sorted = wall;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : 1000 * sorted[sorted.size() / 2];
  }
};

// Runs the polls of `cases` in interleaved rounds on one worker thread (as a
// script's poll runs), after one unmeasured warm-up poll each.
void measure(std::vector<std::pair<Figures*, Poll>> cases, const std::vector<std::string>& names,
             int rounds) {
  std::thread worker([&] {
    for (auto& [figures, poll] : cases)
      figures->found = poll(names);
    std::vector<Usage> totals(cases.size());
    for (int round = 0; round < rounds; ++round) {
      for (size_t i = 0; i < cases.size(); ++i) {
        const Usage before = Usage::now();
        const auto start = Clock::now();
        cases[i].second(names);
        cases[i].first->wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        const Usage after = Usage::now();
        totals[i].self_cpu += after.self_cpu - before.self_cpu;
        totals[i].child_cpu += after.child_cpu - before.child_cpu;
        totals[i].minor_faults += after.minor_faults - before.minor_faults;
      }
    }
    for (size_t i = 0; i < cases.size(); ++i)
      cases[i].first->used = totals[i];
  });
  worker.join();
}

void report(const Figures& f, int rounds) {
  std::printf("%-22s %9.1f %10.1f %10.1f %10.1f %10ld %6d\n", f.name.c_str(), f.median_ms(),
              1000 * f.used.self_cpu / rounds, 1000 * f.used.child_cpu / rounds,
              1000 * (f.used.self_cpu + f.used.child_cpu) / rounds, f.used.minor_faults / rounds,
              f.found);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  quillet::e2e::AdbTestbed bed(quillet::get_resource_path("sim/scenarios/demo.json"));
  if (!bed.failure().empty()) {
    std::fprintf(stderr, "poll_bench: %s\n%s", bed.failure().c_str(), bed.logs().c_str());
    return 1;
  }
  RealPoll real(bed.serial());
  FloorPoll floor(bed.serial());
  BaselinePoll baseline(bed.serial());
  Figures poll1("poll, 1 template"), floor1("floor, 1 template"), poll7("poll, 7 templates"),
      floor7("floor, 7 templates"), base1("baseline, 1 template"), base7("baseline, 7 templates");
  measure({{&floor1, std::ref(floor)}, {&poll1, std::ref(real)}}, kOneTemplate, rounds);
  measure({{&floor7, std::ref(floor)}, {&poll7, std::ref(real)}}, kBattleState, rounds);
  measure({{&base1, std::ref(baseline)}}, kOneTemplate, rounds);
  measure({{&base7, std::ref(baseline)}}, kBattleState, rounds);

  std::printf("%d rounds each, through adb against quillet-simdevice (demo, %s)\n", rounds,
              "preparation screen");
  std::printf("%-22s %9s %10s %10s %10s %10s %6s\n", "case", "wall ms", "cpu ms", "adb cpu",
              "total cpu", "minflt", "found");
  for (const Figures* f : {&poll1, &floor1, &base1, &poll7, &floor7, &base7})
    report(*f, rounds);
  std::printf("one-template poll / floor (wall):        %.3f  (target <= 1.15)\n",
              poll1.median_ms() / floor1.median_ms());
  std::printf("seven-template poll / floor (wall):      %.3f\n",
              poll7.median_ms() / floor7.median_ms());
  std::printf(
      "cpu per waiting poll / baseline (this process): 1 template %.0f %%, 7 templates "
      "%.0f %%  (target <= 40 %%)\n",
      100 * poll1.used.self_cpu / base1.used.self_cpu,
      100 * poll7.used.self_cpu / base7.used.self_cpu);
  std::printf(
      "cpu per waiting poll / baseline (with adb):     1 template %.0f %%, 7 templates "
      "%.0f %%\n",
      100 * (poll1.used.self_cpu + poll1.used.child_cpu) /
          (base1.used.self_cpu + base1.used.child_cpu),
      100 * (poll7.used.self_cpu + poll7.used.child_cpu) /
          (base7.used.self_cpu + base7.used.child_cpu));
  return 0;
}
