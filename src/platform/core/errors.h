// The platform's run-time errors. Every failure the platform raises is one of
// these; the console's error policy (row 0 message, end or "Retry? (Y/N)")
// is applied by one handler at the top of each modal loop. Each error carries
// the routine name and line where it was raised, for diagnostics; what the
// user is shown says what went wrong in words.
#pragma once

#include <stdexcept>
#include <string>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace qd {

// Where an error was raised: std::source_location where the library has it;
// otherwise (clang 14 with libstdc++ 12, used for the fuzzers) the same
// information from the compiler builtins.
#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
struct SourceLocation {
  static constexpr SourceLocation current(const char* fn = __builtin_FUNCTION(),
                                          unsigned line = __builtin_LINE()) noexcept {
    SourceLocation s;
    s.fn_ = fn;
    s.line_ = line;
    return s;
  }
  constexpr const char* function_name() const noexcept { return fn_; }
  constexpr unsigned line() const noexcept { return line_; }
  const char* fn_ = "";
  unsigned line_ = 0;
};
#endif

enum class ErrorClass { Expression, UndefinedName, Other, Open, Database, Printer };

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(ErrorClass cls, std::string description, std::string detail = {},
               SourceLocation where = SourceLocation::current());
  ErrorClass errorClass() const noexcept { return cls_; }
  // The platform's description ("Type mismatch", "Variable not found", ...).
  const std::string& description() const noexcept { return description_; }
  // Undefined name: the name; open error: the file name.
  const std::string& detail() const noexcept { return detail_; }
  // Routine name in upper case, as "Proc ROUTINE line N" shows it.
  const std::string& routine() const noexcept { return routine_; }
  int line() const noexcept { return line_; }
  // What went wrong, in words, for the user.
  virtual std::string rest() const;
  // The policy's message: what went wrong, naming the user's file where
  // there is one. The routine and line where the error was raised are the
  // program's internals and are kept for diagnostics (routine(), line()),
  // never shown.
  std::string message() const;

 private:
  ErrorClass cls_;
  std::string description_;
  std::string detail_;
  std::string routine_;
  int line_;
};

struct ExpressionError : RuntimeError {
  explicit ExpressionError(std::string description, SourceLocation w = SourceLocation::current())
      : RuntimeError(ErrorClass::Expression, std::move(description), {}, w) {}
};
struct UndefinedNameError : RuntimeError {
  UndefinedNameError(std::string name, SourceLocation w = SourceLocation::current())
      : RuntimeError(ErrorClass::UndefinedName, "Variable not found", std::move(name), w) {}
  std::string rest() const override { return description() + " " + detail(); }
};
struct OtherError : RuntimeError {
  explicit OtherError(std::string description, SourceLocation w = SourceLocation::current())
      : RuntimeError(ErrorClass::Other, std::move(description), {}, w) {}
};
struct OpenError : RuntimeError {
  // osError is errno; sharing marks a lock conflict (the policy fails quietly).
  OpenError(std::string description, std::string file, int osError, bool sharing = false,
            SourceLocation w = SourceLocation::current())
      : RuntimeError(ErrorClass::Open, std::move(description), std::move(file), w),
        osError_(osError),
        sharing_(sharing) {}
  int osError() const noexcept { return osError_; }
  bool sharing() const noexcept { return sharing_; }
  // "<description> <file>: <the system's words for the error>".
  std::string rest() const override;

 private:
  int osError_;
  bool sharing_;
};
// Read and write failures follow one rule. A failure is an OpenError
// ("Read error" / "Write error", the file, errno), so the policy offers
// "Retry? (Y/N)", when the operation that failed runs again from its start
// with nothing lost: an open or create, a whole-file read, a whole-file write
// (made in a temporary and renamed over the file), a positioned read or
// write of a table or memo file, a write to the alternate file (which keeps
// the bytes it could not write, so a retry writes them). It is a StreamError
// (an other error, so the program ends) when bytes already passed on cannot
// be taken back and a retry could not make the output whole: a file typed to
// the screen and printer has shown its first part. A failing printer is a
// PrinterError.
struct StreamError : OtherError {
  StreamError(const std::string& what, const std::string& file, int osError,
              SourceLocation w = SourceLocation::current());
};
struct DatabaseError : RuntimeError {
  explicit DatabaseError(std::string description, SourceLocation w = SourceLocation::current())
      : RuntimeError(ErrorClass::Database, std::move(description), {}, w) {}
};
struct PrinterError : RuntimeError {
  explicit PrinterError(SourceLocation w = SourceLocation::current())
      : RuntimeError(ErrorClass::Printer, "printer not ready", {}, w) {}
  std::string rest() const override { return "printer not ready"; }
};

}  // namespace qd
