// The differences of a long script, as the dialog computes them when it
// opens: the existing text against the decompiled one, lines and the
// characters of changed lines. Aim: a 20,000-line script with 3 changes in
// well under 200 ms (the dialog's whole budget, painting included). The
// other cases show how the cost grows with the number of changes, up to a
// text of which every line changed (dtl's O(NP): the cost grows with the
// changes, not only the length).
#include "core/diff/TextDiff.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace tolvane;

namespace {

// Line I of a script as the tool writes it, CR LF at its end.
std::string ScriptLine(int64_t I) {
  return "  script_" + std::to_string(I) + " = { value = " + std::to_string(I * 7) + " name = \"thing\" }\r\n";
}

// Lines lines; Every'th line of the other text is changed (one character),
// every Every'th after it removed, a line added after the next: a third of
// the changes each kind. Every 0: one change of each kind in the whole text.
void Texts(int64_t Lines, int64_t Every, std::string& Existing, std::string& Decompiled) {
  for (int64_t i = 0; i < Lines; ++i) {
    const std::string line = ScriptLine(i);
    Existing += line;
    const int64_t kind = Every == 0 ? (i == Lines / 10 ? 0 : i == Lines / 2 ? 1 : i == Lines - 10 ? 2 : 3)
                                    : (i % Every == 0 ? (i / Every) % 3 : 3);
    if (kind == 0)
      Decompiled += "  script_" + std::to_string(i) + " = { value = 1 name = \"thing\" }\r\n";
    else if (kind != 1)
      Decompiled += line;
    if (kind == 2) Decompiled += "  added = 1\r\n";
  }
}

void BM_TextDiff(benchmark::State& State) {
  std::string existing, decompiled;
  Texts(State.range(0), State.range(1), existing, decompiled);
  std::size_t changes = 0;
  for (auto _ : State) {
    const TextDiff diff(existing, decompiled);
    changes = diff.Changes().size();
    benchmark::DoNotOptimize(diff.Rows().data());
  }
  State.counters["changes"] = static_cast<double>(changes);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(existing.size() + decompiled.size()));
}
// 20,000 lines: 3 changes (the aim), one change in 100 lines, in 10 lines.
BENCHMARK(BM_TextDiff)->Args({20000, 0})->Args({20000, 100})->Args({20000, 10})->Unit(benchmark::kMillisecond);

// Every line changed: 2,000 and 5,000 lines that share nothing.
void BM_EveryLineChanged(benchmark::State& State) {
  std::string existing, decompiled;
  for (int64_t i = 0; i < State.range(0); ++i) {
    existing += ScriptLine(i);
    decompiled += ScriptLine(i + State.range(0));
  }
  for (auto _ : State) {
    const TextDiff diff(existing, decompiled);
    benchmark::DoNotOptimize(diff.Rows().data());
  }
}
BENCHMARK(BM_EveryLineChanged)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
