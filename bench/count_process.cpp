// The floor of `quilldoc count` as a whole process: the same engine (the
// table opened, the condition compiled once and counted by ExprEngine::count,
// the count printed) in a program that links nothing but the platform's
// tables and expressions. bench/batch_commands times it beside the command.
//
//   bench_count_process <table.dbf> <condition>
#include <cstdio>
#include <exception>

#include "platform/expr/expr_engine.h"
#include "platform/memvar/memvars.h"
#include "platform/table/work_areas.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_count_process <table.dbf> <condition>\n");
    return 2;
  }
  try {
    qd::WorkAreas areas;
    qd::MemVars vars;
    qd::ExprEngine engine(areas, vars);
    areas.use(argv[1]);
    std::printf("%u\n", engine.count(engine.compile(argv[2])).matches);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_count_process: %s\n", e.what());
    return 1;
  }
  return 0;
}
