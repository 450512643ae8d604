// Throughput of compiling, decompiling and reading archives, per byte of text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "script_tool/include/qarn/formats.h"

namespace {

// A script of `lines` lines of about 60 bytes, CR LF ended, a few directive escapes.
std::string MakeText(int lines) {
  std::string t;
  for (int i = 0; i < lines; ++i) {
    if (i % 100 == 0)
      t += "#qarn:#qarn marker " + std::to_string(i) + "\r\n";
    else
      t += "  say npc_" + std::to_string(i % 37) + " \"line " + std::to_string(i) + " of the scene\"\r\n";
  }
  return t;
}

void BM_Compile(benchmark::State& state) {
  const std::string text = MakeText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qarn::Compile(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Compile)->Arg(100)->Arg(20000);

void BM_Decompile(benchmark::State& state) {
  const std::string text = MakeText(static_cast<int>(state.range(0)));
  const std::string compiled = qarn::Compile(text).value;
  for (auto _ : state) benchmark::DoNotOptimize(qarn::Decompile(compiled));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Decompile)->Arg(100)->Arg(20000);

void BM_ReadArchive(benchmark::State& state) {
  std::vector<qarn::Entry> entries;
  // Entries s0.qb, s1.qb and so on differ only in name; each holds the same compiled 200-line
  // script.
  for (int i = 0; i < state.range(0); ++i)
    entries.push_back({"s" + std::to_string(i) + ".qb", qarn::Compile(MakeText(200)).value});
  const std::string archive = qarn::EncodeArchive(entries);
  for (auto _ : state) {
    auto r = qarn::DecodeArchive(archive);
    // The loop refers to entries inside r, so r has to stay a named local until it ends.
    for (const auto& e : r.value) {
      benchmark::DoNotOptimize(qarn::CheckEntryName(e.name));
      benchmark::DoNotOptimize(qarn::DecodeScript(e.data));
    }
  }
  // The unit here is bytes of the encoded archive, names included, not script text.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_ReadArchive)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
