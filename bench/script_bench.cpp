// The script interpreter's fetch loop: a tight loop of globals arithmetic,
// conditions (one nested, one as raw items) and jumps, assembled by the data
// tool's assembler and run from memory. Reports instructions per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kasm_assembler.h"
#include "script/global_vars.h"
#include "script/kessascript.h"

namespace {

constexpr int LOOPS_PER_RUN = 1000;
// Seven instructions per pass of the loop; the last pass runs inc, dec, the
// failing if, then set and quit.
constexpr int64_t INSTRUCTIONS_PER_RUN = 7 * (LOOPS_PER_RUN - 1) + 5;

const char* const SOURCE = R"(
.script "loop"
top:
    inc $i
    dec $j
    if $i < 1000 and ($j != 5 or $k >= 0) else @done
    set $k = 7
    if.items else @skip eq $k 7, or 1, gt $i 999999
    nop 0
skip:
    goto @top
done:
    set $i = 0
    quit
)";

std::map<std::string, std::vector<uint8_t>> s_files;

char* benchLoader(const char* path, size_t* size) {
  auto it = s_files.find(path);
  if (it == s_files.end()) return nullptr;
  char* copy = static_cast<char*>(malloc(it->second.size() + 1));
  memcpy(copy, it->second.data(), it->second.size());
  copy[it->second.size()] = 0;
  if (size) *size = it->second.size();
  return copy;
}

void BM_InterpreterLoop(benchmark::State& state) {
  KasmResult result = kasm_assemble(SOURCE, "bench.kasm");
  if (!result.ok) {
    state.SkipWithError(result.diagnostics.c_str());
    return;
  }
  s_files["bench/compiled.kessa"] = result.kessa;
  s_files["bench/compiled.kessa.funct"] = result.funct;
  kz8_set_script_file_loader(benchLoader);
  GlobalVars globals(std::string("<globals><g name=\"i\" value=\"0\"/><g name=\"j\" value=\"0\"/>"
                                 "<g name=\"k\" value=\"0\"/></globals>"));
  g_globalVars = &globals;
  KessaScript engine("bench/compiled.kessa");
  ScriptContext start = engine.getScript("loop");

  for (auto _ : state) {
    ScriptContext context = start;
    benchmark::DoNotOptimize(engine.Process_logic_script(context, false));
  }
  if (globals.getGVar("k") != 7) state.SkipWithError("the loop did not run as written");
  state.counters["instructions"] =
      benchmark::Counter(static_cast<double>(INSTRUCTIONS_PER_RUN) * state.iterations(), benchmark::Counter::kIsRate);
  g_globalVars = nullptr;
  kz8_set_script_file_loader(nullptr);
}
BENCHMARK(BM_InterpreterLoop);

}  // namespace

BENCHMARK_MAIN();
