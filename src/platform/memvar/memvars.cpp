// Memory variables: publics and the stack of privates per name, routine
// scopes, name lists by wildcard, SAVE TO / RESTORE FROM .MEM files.
#include "platform/memvar/memvars.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_map>

#include "platform/core/errors.h"
#include "platform/files/files.h"
#include "platform/memvar/mem_file.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// A private variable and the depth of the scope that created it.
struct Private {
  int depth;
  // Held by pointer so that a Value handed out by find() or assign() keeps its address when the
  // vector grows or the map rehashes.
  std::unique_ptr<Value> value;
};

// Everything known under one name: the public (if any) and the privates,
// innermost last. The visible one is the innermost private, else the public.
struct Slot {
  std::unique_ptr<Value> pub;
  std::vector<Private> privates;
  bool empty() const noexcept { return !pub && privates.empty(); }
  Value* visible() const noexcept {
    if (!privates.empty()) return privates.back().value.get();
    return pub.get();
  }
};

// Memory files are small; a bigger file is not one.
constexpr std::size_t kMaxMemFile = 64u << 20;

}  // namespace

struct MemVars::Impl {
  std::unordered_map<std::string, Slot> slots;
  int depth = 0;
  // Names of the privates created at each open scope depth (index depth-1).
  std::vector<std::vector<std::string>> scopeNames;

  // Looks up without creating, unlike slots[key], so a search leaves no empty slot behind.
  Slot* slot(const std::string& key) noexcept {
    auto it = slots.find(key);
    return it == slots.end() ? nullptr : &it->second;
  }

  Value& newPrivate(const std::string& key, Value v) {
    Slot& s = slots[key];
    // A second declaration at the same depth overwrites the value in place. A name thus has at
    // most one private per depth, with depths rising towards the back, which endScope() relies on.
    if (!s.privates.empty() && s.privates.back().depth == depth) {
      *s.privates.back().value = std::move(v);
      return *s.privates.back().value;
    }
    s.privates.push_back(Private{depth, std::make_unique<Value>(std::move(v))});
    // A private made at depth 0 is in no list, so no scope end removes it; it stays until
    // release() or a non-additive restore().
    if (depth > 0) scopeNames[static_cast<std::size_t>(depth - 1)].push_back(key);
    return *s.privates.back().value;
  }

  void endScope() {
    if (depth == 0) return;
    for (const std::string& key : scopeNames.back()) {
      auto it = slots.find(key);
      // The list may name variables that are gone, because release() and restore() do not update
      // it. A key may also be listed twice after a release and a new declaration.
      if (it == slots.end()) continue;
      auto& privs = it->second.privates;
      // The depth test keeps such a stale name from removing a private of an outer scope.
      if (!privs.empty() && privs.back().depth == depth) privs.pop_back();
      if (it->second.empty()) slots.erase(it);
    }
    scopeNames.pop_back();
    --depth;
  }
};

MemVars::MemVars() : impl_(std::make_unique<Impl>()) {}
MemVars::~MemVars() = default;

std::string MemVars::normalize(std::string_view name) {
  // Cut to 10 characters, the most a .MEM header holds, so names that differ only later are the
  // same variable.
  return upperText(name.substr(0, name.size() < 10 ? name.size() : 10));
}

Value* MemVars::find(std::string_view name) noexcept {
  Slot* s = impl_->slot(normalize(name));
  return s ? s->visible() : nullptr;
}

const Value* MemVars::find(std::string_view name) const noexcept {
  Slot* s = impl_->slot(normalize(name));
  return s ? s->visible() : nullptr;
}

Value& MemVars::declarePublic(std::string_view name) {
  Slot& s = impl_->slots[normalize(name)];
  // An existing public keeps its value, whereas declarePrivate() resets one of the same depth to
  // false. The public is returned even while a private hides it.
  if (!s.pub) s.pub = std::make_unique<Value>(Value::logic(false));
  return *s.pub;
}

Value& MemVars::declarePrivate(std::string_view name) {
  return impl_->newPrivate(normalize(name), Value::logic(false));
}

Value& MemVars::assign(std::string_view name, Value v) {
  std::string key = normalize(name);
  if (Slot* s = impl_->slot(key)) {
    if (Value* cur = s->visible()) {
      *cur = std::move(v);
      return *cur;
    }
  }
  // A name not seen before becomes public outside all scopes, and inside one a private that ends
  // with it.
  if (impl_->depth == 0) {
    Slot& s = impl_->slots[key];
    s.pub = std::make_unique<Value>(std::move(v));
    return *s.pub;
  }
  return impl_->newPrivate(key, std::move(v));
}

void MemVars::release(std::string_view name) {
  auto it = impl_->slots.find(normalize(name));
  if (it == impl_->slots.end()) return;
  Slot& s = it->second;
  // Only the innermost private goes, even one made by an outer scope; the variable it hid becomes
  // visible again. The public is dropped only when no private exists.
  if (!s.privates.empty()) s.privates.pop_back();
  else s.pub.reset();
  if (s.empty()) impl_->slots.erase(it);
}

MemVars::Scope::Scope(MemVars& vars) : vars_(vars) {
  ++vars_.impl_->depth;
  // Depth and list must grow together: newPrivate() uses index depth - 1, and endScope() takes
  // both back.
  vars_.impl_->scopeNames.emplace_back();
}

MemVars::Scope::~Scope() { vars_.impl_->endScope(); }

std::vector<std::string> MemVars::names(std::string_view like) const {
  std::vector<std::string> out;
  for (const auto& [key, slot] : impl_->slots)
    if (slot.visible() && wildcardMatch(like, key)) out.push_back(key);
  // The map has no fixed order; sorting gives the same list, and the same order in a saved file,
  // each time.
  std::sort(out.begin(), out.end());
  return out;
}

void MemVars::save(const std::string& path, std::string_view like) const {
  std::vector<memfile::Entry> entries;
  for (const std::string& n : names(like)) {
    // Never null here: names() returns only keys with a visible value, already in normalized form.
    const Value* v = find(n);
    switch (v->kind()) {
      case Kind::Char:
      case Kind::Memo:
      case Kind::Num:
      case Kind::Date:
      case Kind::Logic: entries.push_back(memfile::Entry{n, *v}); break;
      default: break;
    }
  }
  std::string file = extension(path).empty() ? path + ".mem" : path;
  // The entries are encoded before the file is touched, so a text that is too long throws and
  // leaves an existing file as it was.
  writeTextFile(file, memfile::encode(entries));
}

void MemVars::restore(const std::string& path, bool additive) {
  std::string file = extension(path).empty() ? path + ".mem" : path;
  std::optional<std::string> found = findFile(file);
  if (!found) throw OpenError("Open error", file, ENOENT);
  std::string bytes = readTextFile(*found);
  if (bytes.size() > kMaxMemFile) throw DatabaseError("Memory file " + file + " is too large");
  // Decode everything first: a damaged file changes no variable.
  std::vector<memfile::Entry> entries = memfile::decode(bytes, file);
  if (!additive) {
    // This drops the privates of outer scopes too. The scope lists keep their names, which
    // endScope() then skips.
    impl_->slots.clear();
  }
  // assign() decides where each goes: over a visible variable of that name, else public at depth 0
  // or private to the current scope. If the file repeats a name, the last value stays.
  for (auto& e : entries) assign(e.name, std::move(e.value));
}

}  // namespace qd
