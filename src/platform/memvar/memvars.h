// Memory variables: public and private variables created, assigned and
// released at run time by name (case-insensitive, 10 significant
// characters), arrays among them, and .MEM files (dBASE III layout).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qd {

class MemVars {
 public:
  MemVars();
  ~MemVars();
  MemVars(const MemVars&) = delete;
  MemVars& operator=(const MemVars&) = delete;

  // Upper case, first 10 characters.
  static std::string normalize(std::string_view name);

  // The visible variable of that name (innermost private, else public), or
  // nullptr. References stay valid until the variable is released.
  Value* find(std::string_view name) noexcept;
  const Value* find(std::string_view name) const noexcept;
  bool exists(std::string_view name) const noexcept { return find(name) != nullptr; }

  // PUBLIC: creates it holding logical false when no public of that name
  // exists yet; returns the public variable.
  Value& declarePublic(std::string_view name);
  // PRIVATE: a new variable in the innermost scope, hiding outer ones, holding
  // logical false.
  Value& declarePrivate(std::string_view name);
  // Assignment: the visible variable when there is one, else a new private
  // one in the innermost scope.
  Value& assign(std::string_view name, Value v);
  // RELEASE: removes the visible variable of that name (nothing when none).
  void release(std::string_view name);

  // A routine's scope: private variables created while it lives are released
  // when it ends, uncovering the ones they hid.
  class Scope {
   public:
    explicit Scope(MemVars& vars);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    MemVars& vars_;
  };

  // Names of the visible variables matching a wildcard (* and ?), sorted.
  std::vector<std::string> names(std::string_view like = "*") const;

  // SAVE TO path ALL LIKE like: C, N, D and L variables only. Throws OpenError.
  void save(const std::string& path, std::string_view like = "*") const;
  // RESTORE FROM path: C, N, D and L entries; an existing variable is
  // assigned, a new one is created private (public at the outermost level).
  // Without additive, every variable is released first. Throws OpenError or
  // DatabaseError for a damaged file.
  void restore(const std::string& path, bool additive);

 private:
  friend class Scope;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd
