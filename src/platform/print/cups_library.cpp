// Loading libcups on first use (see cups_library.h). The library is found
// by its soname through the system's own search (ld.so.cache), never by a
// path from the environment.
#include "platform/print/cups_library.h"

#include <dlfcn.h>

namespace qd::print {
namespace {

// The soname of the CUPS 2 client library, the ABI this sink is built for.
constexpr const char* kCupsSoname = "libcups.so.2";

template <typename Fn>
bool bind(void* handle, const char* name, Fn& fn) noexcept {
  fn = reinterpret_cast<Fn>(::dlsym(handle, name));
  return fn != nullptr;
}

const CupsLibrary* load() noexcept {
  void* handle = ::dlopen(kCupsSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  static CupsLibrary lib;
  const bool ok =
      bind(handle, "cupsServer", lib.cupsServer) && bind(handle, "ippPort", lib.ippPort) &&
      bind(handle, "cupsEncryption", lib.cupsEncryption) && bind(handle, "httpConnect2", lib.httpConnect2) &&
      bind(handle, "httpClose", lib.httpClose) && bind(handle, "cupsSetPasswordCB2", lib.cupsSetPasswordCB2) &&
      bind(handle, "cupsGetNamedDest", lib.cupsGetNamedDest) && bind(handle, "cupsGetOption", lib.cupsGetOption) &&
      bind(handle, "cupsFreeDests", lib.cupsFreeDests) && bind(handle, "cupsCreateJob", lib.cupsCreateJob) &&
      bind(handle, "cupsStartDocument", lib.cupsStartDocument) &&
      bind(handle, "cupsWriteRequestData", lib.cupsWriteRequestData) &&
      bind(handle, "cupsFinishDocument", lib.cupsFinishDocument) &&
      bind(handle, "cupsCancelJob2", lib.cupsCancelJob2) && bind(handle, "cupsLastError", lib.cupsLastError);
  // The library stays loaded for the rest of the run: its state (the
  // server's name, the password callback) lives in it.
  return ok ? &lib : nullptr;
}

}  // namespace

const CupsLibrary* cupsLibrary() noexcept {
  static const CupsLibrary* const lib = load();
  return lib;
}

}  // namespace qd::print
