// The hot-key table: SET KEY n TO proc assignments in the order they were made.
#include <algorithm>

#include "platform/console/console_impl.h"
#include "platform/value/text.h"

namespace qd {

// Hot keys are resolved in two steps: the table gives a key's procedure name, and the procedures
// map gives the function for that name. Both sides pass names through procedureKey(), so case and
// blanks don't matter and assignments and registrations may come in either order. A key whose name
// has no function yet simply doesn't run.
std::string procedureKey(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ') continue;
    // Blanks don't count towards the ten: "print invoice" gives "PRINTINVOI".
    if (out.size() == 10) break;
    out.push_back(upperChar(c));
  }
  return out;
}

void HotKeys::set(int key, std::string_view procName) {
  std::string name = procedureKey(procName);
  if (name.empty()) {
    remove(key);
    return;
  }
  auto it = std::find_if(entries_.begin(), entries_.end(), [key](const auto& e) { return e.first == key; });
  if (it != entries_.end())
    it->second = std::move(name);  // reassigning keeps the place
  else
    entries_.emplace_back(key, std::move(name));
}

void HotKeys::remove(int key) {
  std::erase_if(entries_, [key](const auto& e) { return e.first == key; });
}

// The pointer leads into the table, so it holds only until the next set() or remove().
const std::string* HotKeys::find(int key) const noexcept {
  for (const auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

void Console::registerProcedure(std::string_view name, std::function<void()> fn) {
  impl_->procedures[procedureKey(name)] = std::move(fn);
}

bool Console::hasProcedure(std::string_view name) const {
  return impl_->procedures.count(procedureKey(name)) != 0;
}

bool Console::runHotKey(int key) {
  const std::string* name = hotKeys_.find(key);
  if (!name) return false;
  auto proc = impl_->procedures.find(*name);
  if (proc == impl_->procedures.end()) return false;
  auto& running = impl_->runningHotKeys;
  if (std::find(running.begin(), running.end(), key) != running.end()) return false;
  // A copy: the procedure may reassign its own key or register others.
  std::function<void()> fn = proc->second;
  // Hot keys may nest, and each Pop removes its own key as the calls unwind, even when fn()
  // throws.
  running.push_back(key);
  struct Pop {
    std::vector<int>& v;
    ~Pop() { v.pop_back(); }
  } pop{running};
  fn();
  return true;
}

}  // namespace qd
