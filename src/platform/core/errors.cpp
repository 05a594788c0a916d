// The run-time errors: their texts and the routine each was raised in.
#include "platform/core/errors.h"

#include <cstring>

#include "platform/value/text.h"

namespace qd {
namespace {
// "int qd::Foo::bar(int)" -> "BAR": the bare routine name, upper case.
std::string bareName(const char* fn) {
  std::string s(fn);
  auto paren = s.find('(');
  // The arguments go first, since a type such as std::string in them would otherwise supply the
  // last colon or space.
  if (paren != std::string::npos) s.resize(paren);
  auto sep = s.find_last_of(": ");
  if (sep != std::string::npos) s = s.substr(sep + 1);
  return upperText(s);
}
}  // namespace

// The base class copies description before the member takes it by move, so what() keeps the bare
// description.
RuntimeError::RuntimeError(ErrorClass cls, std::string description, std::string detail, SourceLocation where)
    : std::runtime_error(description),
      cls_(cls),
      description_(std::move(description)),
      detail_(std::move(detail)),
      routine_(bareName(where.function_name())),
      line_(static_cast<int>(where.line())) {}

std::string RuntimeError::rest() const { return description_; }

// rest() is virtual, so derived errors change this message by overriding it.
std::string RuntimeError::message() const { return rest(); }

namespace {
std::string inWords(const std::string& what, const std::string& file, int osError) {
  std::string out = what + " " + file;
  if (osError != 0) out += std::string(": ") + std::strerror(osError);
  return out;
}
}  // namespace

// OtherError carries no detail, so the file name and system text are built into the description at
// once. OpenError keeps them apart and joins them in rest().
StreamError::StreamError(const std::string& what, const std::string& file, int osError, SourceLocation w)
    : OtherError(inWords(what, file, osError), w) {}

std::string OpenError::rest() const { return inWords(description(), detail(), osError_); }

}  // namespace qd
