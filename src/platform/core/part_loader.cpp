// Loading a part of the program from beside the program (see part_loader.h).
#include "platform/core/part_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace qd {
namespace {

// The folder of the running program, from the kernel's own link to it.
std::string programFolder() {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  const std::string path(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void* loadPartSymbol(const std::string& file, const char* symbol) {
  const std::string folder = programFolder();
  if (folder.empty()) throw std::runtime_error("cannot find the program's own folder to load " + file);
  std::string why;
  for (const std::string& path : {folder + "/../lib/quilldoc/" + file, folder + "/" + file}) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = ::dlerror();
      why = e ? e : path;
      continue;
    }
    if (void* s = ::dlsym(handle, symbol)) return s;
    why = path + " has no " + symbol;
  }
  throw std::runtime_error("cannot load " + file + (why.empty() ? " (not installed beside the program)" : ": " + why));
}

}  // namespace qd
