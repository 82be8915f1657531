// The ways of capturing side by side, through the real adb client against
// quillet-simdevice (its own adb server and daemon; the daemon encodes every
// PNG capture afresh at zlib's default level, as a device does), at 1280x720
// and 1920x1080:
//
//   latency    Screenshot::capture_frame by each method alone, back to back:
//              median wall time and spread (10th to 90th percentile), CPU
//              per capture here (Quillet and its adb clients), in the adb
//              server and on the device (the daemon), from getrusage and
//              /proc/PID/stat
//   chosen     the method a fresh device's first capture chooses, and its
//              median against the fastest median measured (target: <= 1.15)
//   reaction   a waiting script: poll (capture, search "jjc_ready.png") until
//              the button shows, then tap it. The button shows a fixed time
//              after the previous tap arrived, so the reaction is the time
//              from that change to the tap's arrival; the poll resumes after
//              a random pause so that it meets the change at any phase
//              (target at 1280x720: the chosen method's median reaction at
//              most half the reference's)
//
// Usage: quillet_bench_capture_method [CAPTURES] [REACTIONS]   (default 30 20)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adb/capture_method.h"
#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/print_sink.h"
#include "support/adb_testbed.h"
#include "utils/resource_path.h"

namespace {

using quillet::CaptureMethod;
using Clock = std::chrono::steady_clock;

// How long after a tap the button shows again.
constexpr double kButtonAfter = 0.8;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double share) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * (values.size() - 1) + 0.5)];
}

// CPU seconds so far: this process with its finished children (the adb
// clients), the adb server, the daemon.
struct Cpu {
  double here = 0, server = 0, device = 0;
};

double process_cpu(long long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name in parentheses: utime is the 14th, stime the 15th.
  const size_t end = text.rfind(')');
  if (end == std::string::npos)
    return 0;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14)
      ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Cpu cpu_now(quillet::e2e::AdbTestbed& bed) {
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  auto seconds = [](const rusage& u) {
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  return {seconds(self) + seconds(children), process_cpu(bed.server().pid()),
          process_cpu(bed.daemon().pid())};
}

struct Figures {
  std::vector<double> wall;
  Cpu cpu;  // per capture
  std::vector<double> reactions;
};

// A still screen that shows the button, which a tap hides for kButtonAfter.
std::string scenario_file(int width, int height) {
  return quillet::e2e::scenario_variant(
      quillet::get_resource_path("sim/scenarios/demo.json"), [&](nlohmann::json& s) {
        const nlohmann::json background = {{"seed", 11}, {"tone", {110, 96, 84}}};
        s = {{"name", "capture method bench"},
             {"size", {width, height}},
             {"start", "ready"},
             {"scenes",
              {{"ready",
                {{"background", background},
                 {"sprites",
                  {{{"template", "jjc/jjc_ready.png"},
                    {"x", width / 2},
                    {"y", height / 2},
                    {"tap", "wait"}}}}}},
               {"wait",
                {{"background", background},
                 {"timer", {{"after", kButtonAfter}, {"goto", "ready"}}}}}}}};
      });
}

struct Bench {
  quillet::e2e::AdbTestbed& bed;
  quillet::ImageRecognizer recognizer{"assets/templates/jjc"};

  // The methods' captures in interleaved rounds, so that a change of the
  // machine's load falls on all of them alike.
  void latency(int captures, std::vector<Figures>& figures) {
    std::vector<quillet::Screenshot> shots;
    for (CaptureMethod method : quillet::kCaptureMethods) {
      shots.emplace_back("adb", bed.serial());
      shots.back().capture_frame(method);  // warm-up
    }
    for (int round = 0; round < captures; ++round) {
      for (size_t i = 0; i < shots.size(); ++i) {
        Figures& f = figures[i];
        const Cpu before = cpu_now(bed);
        const auto start = Clock::now();
        if (!shots[i].capture_frame(quillet::kCaptureMethods[i]))
          std::fprintf(stderr, "capture failed\n");
        f.wall.push_back(seconds_since(start));
        const Cpu after = cpu_now(bed);
        f.cpu.here += (after.here - before.here) / captures;
        f.cpu.server += (after.server - before.server) / captures;
        f.cpu.device += (after.device - before.device) / captures;
      }
    }
  }

  // Polls until the button shows and taps it; gives when the tap returned.
  Clock::time_point poll_and_tap(quillet::Screenshot& shot, CaptureMethod method,
                                 quillet::MouseSimulator& mouse) {
    for (;;) {
      auto frame = shot.capture_frame(method);
      auto found = recognizer.recognize(frame, "jjc_ready.png", 0.7);
      if (found) {
        mouse.click(found->center.x, found->center.y);
        return Clock::now();
      }
    }
  }

  void reaction(CaptureMethod method, int reactions, Figures& f) {
    quillet::Screenshot shot("adb", bed.serial());
    quillet::MouseSimulator mouse("adb", bed.serial());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> pause(0, 0.25);
    Clock::time_point tapped = poll_and_tap(shot, method, mouse);
    for (int i = 0; i < reactions; ++i) {
      std::this_thread::sleep_for(std::chrono::duration<double>(pause(random)));
      const Clock::time_point next = poll_and_tap(shot, method, mouse);
      f.reactions.push_back(std::chrono::duration<double>(next - tapped).count() - kButtonAfter);
      tapped = next;
    }
  }
};

void report(const char* name, const Figures& f) {
  std::printf("%-24s %8.1f %6.1f-%-6.1f %8.1f %8.1f %8.1f %9.1f %9.1f\n", name,
              1000 * percentile(f.wall, 0.5), 1000 * percentile(f.wall, 0.1),
              1000 * percentile(f.wall, 0.9), 1000 * f.cpu.here, 1000 * f.cpu.server,
              1000 * f.cpu.device, 1000 * percentile(f.reactions, 0.5),
              1000 * percentile(f.reactions, 0.9));
}

bool run_size(int width, int height, int captures, int reactions) {
  quillet::e2e::AdbTestbed bed(scenario_file(width, height));
  if (!bed.failure().empty()) {
    std::fprintf(stderr, "capture_method_bench: %s\n%s", bed.failure().c_str(), bed.logs().c_str());
    return false;
  }
  Bench bench{bed};
  std::vector<Figures> figures(quillet::kCaptureMethods.size());
  bench.latency(captures, figures);

  // What a fresh device chooses (its line is printed as the window would).
  auto methods = std::make_shared<quillet::CaptureMethodRegistry>();
  quillet::Runtime runtime = quillet::Runtime::system();
  runtime.capture_methods = methods;
  quillet::Screenshot chooser("adb", bed.serial(), std::nullopt, runtime);
  chooser.capture_frame();
  const CaptureMethod chosen = methods->chosen(bed.serial()).value_or(CaptureMethod::kShellPng);

  for (size_t i = 0; i < figures.size(); ++i)
    bench.reaction(quillet::kCaptureMethods[i], reactions, figures[i]);

  std::printf("\n%dx%d: %d captures and %d reactions per method\n", width, height, captures,
              reactions);
  std::printf("%-24s %8s %13s %8s %8s %8s %9s %9s\n", "method", "median", "p10-p90", "cpu",
              "server", "device", "react", "react p90");
  double fastest = 1e9;
  for (size_t i = 0; i < figures.size(); ++i) {
    report(quillet::capture_method_name(quillet::kCaptureMethods[i]).c_str(), figures[i]);
    fastest = std::min(fastest, percentile(figures[i].wall, 0.5));
  }
  const Figures& chosen_figures = figures[static_cast<size_t>(chosen)];
  const Figures& reference = figures[static_cast<size_t>(CaptureMethod::kShellPng)];
  std::printf("chosen: %s, median / fastest median: %.3f (target <= 1.15)\n",
              quillet::capture_method_name(chosen).c_str(),
              percentile(chosen_figures.wall, 0.5) / fastest);
  std::printf("reaction, reference / chosen (medians): %.2f (target >= 2 at 1280x720)\n",
              percentile(reference.reactions, 0.5) / percentile(chosen_figures.reactions, 0.5));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int captures = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
  const int reactions = argc > 2 ? std::max(3, std::atoi(argv[2])) : 20;
  std::printf(
      "columns: capture wall ms (median, p10-p90); CPU ms per capture here (Quillet and\n"
      "its adb clients), in the adb server, on the device; reaction ms (median, p90)\n");
  bool ok = run_size(1280, 720, captures, reactions);
  ok = run_size(1920, 1080, captures, reactions) && ok;
  return ok ? 0 : 1;
}
