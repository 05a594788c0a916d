// A hot key bound to a procedure for the length of a scope (SET KEY n TO
// proc around one screen): the procedure is registered under its name and
// the key set to it when the object is made; when the scope ends, however
// it ends, the key is removed and the name is left bound to a procedure
// that does nothing, so that a saved environment naming it can never run
// one whose state is gone.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/console/console.h"

namespace qd {

class ScopedHotKey {
 public:
  ScopedHotKey(Console& con, int key, std::string procName, std::function<void()> fn)
      : con_(con), key_(key), procName_(std::move(procName)) {
    con_.keyboard.registerProcedure(procName_, std::move(fn));
    con_.keyboard.hotKeys().set(key_, procName_);
  }
  ~ScopedHotKey() {
    con_.keyboard.hotKeys().remove(key_);
    con_.keyboard.registerProcedure(std::move(procName_), [] {});
  }
  ScopedHotKey(const ScopedHotKey&) = delete;
  ScopedHotKey& operator=(const ScopedHotKey&) = delete;

 private:
  Console& con_;
  int key_;
  std::string procName_;
};

}  // namespace qd
