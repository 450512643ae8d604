// SmartBuffer costs per line and per byte, small and large side by side. The
// closing summary prints the ratios large/small (1.0 = the cost per unit does
// not grow with the size).
#include "pipe/text_buffer/SmartBuffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace tolvane;

namespace {

using Clock = std::chrono::steady_clock;

// 78 characters and CR LF: an 80-character line.
const std::string& Line() {
  static const std::string line = std::string(78, 'q') + "\r\n";
  return line;
}

std::string Lines(int64_t count) {
  std::string text;
  text.reserve(static_cast<size_t>(count) * Line().size());
  for (int64_t i = 0; i < count; ++i) text += Line();
  return text;
}

// Time per unit (line or byte): an inverted rate, shown in seconds with an SI prefix.
void PerUnit(benchmark::State& state, int64_t units) {
  state.counters["per_unit"] = benchmark::Counter(
      static_cast<double>(units), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One buffer filled with N lines, then drained by Drain until it is empty;
// only the drain is timed, per line.
template <typename DrainFn>
void TimeDrain(benchmark::State& state, DrainFn Drain) {
  const int64_t lines = state.range(0);
  const std::string text = Lines(lines);
  for (auto _ : state) {
    SmartBuffer buffer;
    buffer.Append(text);
    const auto t0 = Clock::now();
    Drain(buffer);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    benchmark::DoNotOptimize(buffer.Length());
  }
  PerUnit(state, lines);
}

// In 80-character pieces: as the write queue offers them (PeekData(80),
// DeleteData(80)), and by DeleteData(80) alone.
void BM_PeekDeleteDrain(benchmark::State& state) {
  std::string offer;
  TimeDrain(state, [&offer](SmartBuffer& buffer) {
    while (buffer.Length() > 0) {
      buffer.PeekData(offer, 80);
      benchmark::DoNotOptimize(offer.data());
      buffer.DeleteData(80);
    }
  });
}
BENCHMARK(BM_PeekDeleteDrain)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DeleteDataDrain(benchmark::State& state) {
  TimeDrain(state, [](SmartBuffer& buffer) {
    while (buffer.Length() > 0) buffer.DeleteData(80);
  });
}
BENCHMARK(BM_DeleteDataDrain)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Line by line, as a host that reads lines takes the read buffer.
void BM_GetLineDrain(benchmark::State& state) {
  TimeDrain(state, [](SmartBuffer& buffer) {
    while (buffer.HasLine()) benchmark::DoNotOptimize(buffer.GetLine().size());
  });
}
BENCHMARK(BM_GetLineDrain)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Filling a new buffer with N bytes in one Append, per byte.
void BM_AppendOnce(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'z');
  for (auto _ : state) {
    SmartBuffer buffer;
    buffer.Append(text);
    benchmark::DoNotOptimize(buffer.Length());
  }
  PerUnit(state, state.range(0));
}
BENCHMARK(BM_AppendOnce)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// Filling a new buffer with N bytes in appends of 80 bytes, per byte.
void BM_AppendSmall(benchmark::State& state) {
  const int64_t bytes = state.range(0);
  for (auto _ : state) {
    SmartBuffer buffer;
    for (int64_t done = 0; done < bytes; done += 80) buffer.Append(Line());
    benchmark::DoNotOptimize(buffer.Length());
  }
  PerUnit(state, bytes);
}
BENCHMARK(BM_AppendSmall)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The write queue: a backlog of B bytes, then 200,000 rounds of Append(80)
// and DeleteData of what a pipe accepted (alternately 64 and 96 bytes), per byte.
void BM_QueueAppendDelete(benchmark::State& state) {
  const int64_t backlog = state.range(0);
  const int64_t rounds = 200000;
  const std::string prefill(static_cast<size_t>(backlog), 'b');
  for (auto _ : state) {
    SmartBuffer buffer;
    buffer.Append(prefill);
    const auto t0 = Clock::now();
    for (int64_t i = 0; i < rounds; ++i) {
      buffer.Append(Line());
      buffer.DeleteData(i % 2 ? 64 : 96);
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    benchmark::DoNotOptimize(buffer.Length());
  }
  PerUnit(state, rounds * 80);
}
BENCHMARK(BM_QueueAppendDelete)->Arg(1000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Collects the time per unit (in ns) of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto it = run.counters.find("per_unit");
      if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
        perUnit_[run.benchmark_name()] = it->second.value * 1e9;
    }
  }
  void Summary(const char* label, const char* unit, const std::string& small, const std::string& large) const {
    auto s = perUnit_.find(small), l = perUnit_.find(large);
    if (s == perUnit_.end() || l == perUnit_.end()) return;
    std::printf("%-34s %10.3f ns/%s  %10.3f ns/%s  ratio %.2f\n", label, s->second, unit, l->second, unit,
                l->second / s->second);
  }

 private:
  std::map<std::string, double> perUnit_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSummary (small | large | large/small per unit)\n");
  reporter.Summary("PeekData+DeleteData(80) drain 10k | 1M", "line", "BM_PeekDeleteDrain/10000/manual_time",
                   "BM_PeekDeleteDrain/1000000/manual_time");
  reporter.Summary("DeleteData(80) drain 10k | 1M", "line", "BM_DeleteDataDrain/10000/manual_time",
                   "BM_DeleteDataDrain/1000000/manual_time");
  reporter.Summary("GetLine drain 10k | 1M", "line", "BM_GetLineDrain/10000/manual_time",
                   "BM_GetLineDrain/1000000/manual_time");
  reporter.Summary("one Append 10 kB | 10 MB", "byte", "BM_AppendOnce/10000", "BM_AppendOnce/10000000");
  reporter.Summary("80 B appends to 10 kB | 10 MB", "byte", "BM_AppendSmall/10000", "BM_AppendSmall/10000000");
  reporter.Summary("10 MB: one Append | 80 B appends", "byte", "BM_AppendOnce/10000000", "BM_AppendSmall/10000000");
  reporter.Summary("queue Append+DeleteData 1k | 1M", "byte", "BM_QueueAppendDelete/1000/manual_time",
                   "BM_QueueAppendDelete/1000000/manual_time");
  benchmark::Shutdown();
  return 0;
}
