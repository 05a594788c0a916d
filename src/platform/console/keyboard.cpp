// The keyboard buffer (INKEY, LASTKEY, NEXTKEY, stuffing, Caps Lock), the key
// look of long work, and the hot keys with their procedures.
#include "platform/console/keyboard.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/value/text.h"

namespace qd {
namespace {

constexpr std::uint8_t kCapsLockBit = 0x40;

// While Caps Lock is on, letters typed at the terminal arrive in the other case.
int applyCapsLock(int key, std::uint8_t flags) noexcept {
  if (!(flags & kCapsLockBit)) return key;
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
  return key;
}

// The name a procedure is known by: upper case, first 10 characters.
std::string procedureKey(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ') continue;
    if (out.size() == 10) break;
    out.push_back(upperChar(c));
  }
  return out;
}

}  // namespace

Keyboard::Keyboard(Terminal& term, Screen& screen, const MonotonicClock& clock)
    : term_(term), screen_(screen), clock_(clock) {}

int Keyboard::inkey(double seconds) {
  if (!typeahead_.empty()) {
    lastKey_ = typeahead_.front();
    typeahead_.pop_front();
    return lastKey_;
  }
  std::optional<int> key;
  if (seconds < 0 || std::isnan(seconds)) {
    screen_.refresh(false);
    key = term_.readKey(0);
  } else {
    screen_.refresh(true);
    if (seconds == 0) {
      while (!key) key = term_.readKey(-1);
    } else {
      double ms = std::min(seconds * 1000.0, 2147483647.0);
      key = term_.readKey(static_cast<int>(std::ceil(ms)));
    }
  }
  if (!key) return 0;
  lastKey_ = applyCapsLock(*key, lockFlags_);
  return lastKey_;
}

int Keyboard::nextKey() {
  if (typeahead_.empty()) {
    if (auto key = term_.readKey(0)) typeahead_.push_back(applyCapsLock(*key, lockFlags_));
  }
  return typeahead_.empty() ? 0 : typeahead_.front();
}

bool Keyboard::keyLookDue() noexcept {
  if (!typeahead_.empty()) return true;
  const auto now = clock_.now();
  if (lastKeyLook_ && now - *lastKeyLook_ < std::chrono::milliseconds(term_.keyLookIntervalMs())) return false;
  lastKeyLook_ = now;
  return true;
}

void Keyboard::stuff(std::string_view keys) {
  typeahead_.clear();
  for (const unsigned char c : textBytes(keys)) pushKey(c == ';' ? 13 : c);
}

void Keyboard::pushKey(int code) {
  // The buffer holds at most the type-ahead size (one key at the least).
  auto capacity = static_cast<std::size_t>(std::max(typeaheadSize_, 1));
  if (typeahead_.size() < capacity) typeahead_.push_back(code);
}

// ---- hot keys ----

void HotKeys::set(int key, std::string_view procName) {
  std::string name = procedureKey(procName);
  if (name.empty()) {
    remove(key);
    return;
  }
  auto it = std::find_if(entries_.begin(), entries_.end(), [key](const auto& e) { return e.first == key; });
  if (it != entries_.end()) it->second = std::move(name);  // reassigning keeps the place
  else entries_.emplace_back(key, std::move(name));
}

void HotKeys::remove(int key) {
  std::erase_if(entries_, [key](const auto& e) { return e.first == key; });
}

const std::string* HotKeys::find(int key) const noexcept {
  for (const auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

void Keyboard::registerProcedure(std::string_view name, std::function<void()> fn) {
  procedures_[procedureKey(name)] = std::move(fn);
}

bool Keyboard::hasProcedure(std::string_view name) const { return procedures_.count(procedureKey(name)) != 0; }

bool Keyboard::runHotKey(int key) {
  const std::string* name = hotKeys_.find(key);
  if (!name) return false;
  auto proc = procedures_.find(*name);
  if (proc == procedures_.end()) return false;
  if (std::find(runningHotKeys_.begin(), runningHotKeys_.end(), key) != runningHotKeys_.end()) return false;
  // A copy: the procedure may reassign its own key or register others.
  std::function<void()> fn = proc->second;
  runningHotKeys_.push_back(key);
  struct Pop {
    std::vector<int>& v;
    ~Pop() { v.pop_back(); }
  } pop{runningHotKeys_};
  fn();
  return true;
}

}  // namespace qd
