// The undoing half of a change made for the length of a scope, run when the
// scope ends however it ends (normally or by an exception), in place of the
// same statement written once after the work and once more in a catch block
// that throws again. The undo must not throw.
#pragma once

#include <utility>

namespace qd {

template <class Undo>
class ScopeGuard {
 public:
  explicit ScopeGuard(Undo undo) noexcept : undo_(std::move(undo)) {}
  ~ScopeGuard() { undo_(); }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

 private:
  Undo undo_;
};

}  // namespace qd
