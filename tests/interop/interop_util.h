// Running the independent readers of the interop tests: a command's exit
// status and output, and whether a Python module or a program is there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qd {

inline constexpr const char* kPython = "/usr/bin/python3";

struct RunResult {
  int status = -1;
  std::string out;
};

inline RunResult run(const std::string& command) {
  RunResult r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline bool pythonHas(const char* module) {
  return ::access(kPython, X_OK) == 0 && run(std::string(kPython) + " -c 'import " + module + "'").status == 0;
}

inline bool programExists(const char* path) { return ::access(path, X_OK) == 0; }

}  // namespace qd
