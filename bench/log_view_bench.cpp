// The log view under a long run: 100,000 lines appended as the window
// appends them, without a bound and with the window's bound of 20,000 lines.
// Counters: time per line and the resident memory the view grew by.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTextEdit>

#include "platform/clock.h"

namespace {

constexpr int kLines = 100000;

long resident_kib() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

void BM_AppendLines(benchmark::State& state) {
  const int bound = static_cast<int>(state.range(0));
  quillet::SystemClock clock;
  for (auto _ : state) {
    QTextEdit view;
    view.setReadOnly(true);
    view.document()->setMaximumBlockCount(bound);
    const long before = resident_kib();
    const double start = clock.monotonic();
    for (int i = 0; i < kLines; ++i) {
      view.append(QString("[2026-12-15 10:00:00] 识别到竞技场准备界面，置信度: 0.97 (第 %1 行)")
                      .arg(i)
                      .toHtmlEscaped());
    }
    const double seconds = clock.monotonic() - start;
    state.counters["us_per_line"] = 1e6 * seconds / kLines;
    state.counters["grew_MiB"] = static_cast<double>(resident_kib() - before) / 1024.0;
    state.counters["blocks"] = view.document()->blockCount();
  }
}
BENCHMARK(BM_AppendLines)->Arg(0)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
