// The expression engine: compiles texts (through a small cache for texts
// evaluated by name), evaluates compiled trees, probes types, and keeps the
// registry of the program's own functions.
#include "platform/expr/expr_engine.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/errors.h"
#include "platform/expr/evaluator.h"
#include "platform/expr/expr_errors.h"
#include "platform/expr/fast/fast_condition.h"
#include "platform/expr/parser.h"
#include "platform/memvar/memvars.h"
#include "platform/table/work_areas.h"

namespace qd {
namespace {

// Compiled texts kept for eval(text) and type(text); the set is dropped
// whole when it grows past this (texts come from a handful of places).
constexpr std::size_t kCacheSize = 256;

}  // namespace

struct ExprEngine::Impl {
  Impl(WorkAreas& a, MemVars& v, ExprEngine& e) : ctx{a, v, e, programs, sameSoundex} {}

  CompiledRef compile(std::string_view text) {
    expr::Evaluator folder(ctx, false);
    auto c = std::make_shared<CompiledExpr>();
    c->text = std::string(text);
    c->root = expr::parse(text, programs, folder);
    return c;
  }

  CompiledRef cached(std::string_view text) {
    // Constant CTODs were worked out with the epoch of their compilation.
    if (cacheEpoch != ctx.engine.epoch) {
      cache.clear();
      cacheEpoch = ctx.engine.epoch;
    }
    std::string key(text);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    CompiledRef c = compile(text);
    if (cache.size() >= kCacheSize) cache.clear();
    cache.emplace(std::move(key), c);
    return c;
  }

  // Whether every name the tree reads exists now (fields of the current or
  // named area, variables, functions), whichever branch would run.
  bool namesResolve(const expr::Node& n) {
    using expr::Op;
    switch (n.op) {
      case Op::Name: {
        const Table* t = ctx.areas.table(0);
        if (!(t && t->fieldIndex(n.name) >= 0) && !ctx.vars.exists(n.name)) return false;
        break;
      }
      case Op::Memvar:
        if (!ctx.vars.exists(n.name)) return false;
        break;
      case Op::Field:
        if (!n.areaByExpr) {
          int area = n.alias.empty() ? ctx.areas.current() : ctx.areas.areaOf(n.alias);
          const Table* t = area ? ctx.areas.table(area) : nullptr;
          if (!t || t->fieldIndex(n.name) < 0) return false;
        }
        break;
      case Op::AliasExpr:
        if (!n.areaByExpr && ctx.areas.areaOf(n.alias) == 0) return false;
        break;
      case Op::ProgramCall:
        if (!n.program && programs.find(n.name) == programs.end()) return false;
        break;
      default: break;
    }
    for (const auto& k : n.kids)
      if (!namesResolve(*k)) return false;
    return true;
  }

  // Refreshes e's fast form when the table, the areas or the meanings of
  // the program's functions changed since it was built.
  expr::FastCondition& fastFor(CompiledExpr& e) {
    const Table* t = ctx.areas.table(0);
    expr::FastCondition& fast = e.fast;
    const std::uint64_t generation = ctx.areas.generation() + (meaningGeneration << 40);
    if (fast.generation != generation || fast.table != t) {
      sameSoundexViews.assign(sameSoundex.begin(), sameSoundex.end());
      const CodePage& page = ctx.engine.textCodePage();
      expr::buildFastCondition(
          fast, *e.root, t, generation,
          expr::KnownPrograms{&sameSoundexViews, page.upperBytes(), page.lowerBytes(), page.caseByBytes()});
    }
    return fast;
  }

  std::unordered_map<std::string, ProgramFunction> programs;
  // The program's functions that compare Soundex codes (ProgramMeaning).
  std::vector<std::string> sameSoundex;
  std::vector<std::string_view> sameSoundexViews;
  std::uint64_t meaningGeneration = 0;
  expr::EngineContext ctx;
  std::unordered_map<std::string, CompiledRef> cache;
  int cacheEpoch = 1900;
};

ExprEngine::ExprEngine(WorkAreas& areas, MemVars& vars) : impl_(std::make_unique<Impl>(areas, vars, *this)) {}

ExprEngine::~ExprEngine() = default;

CompiledRef ExprEngine::compile(std::string_view text) { return impl_->compile(text); }

WorkAreas& ExprEngine::workAreas() const noexcept { return impl_->ctx.areas; }

Value ExprEngine::eval(const CompiledExpr& e) {
  expr::Evaluator ev(impl_->ctx, false);
  return ev.eval(*e.root);
}

Value ExprEngine::eval(std::string_view text) { return eval(*impl_->cached(text)); }

bool ExprEngine::test(CompiledExpr& e) {
  expr::FastCondition& fast = impl_->fastFor(e);
  if (fast.usable) return expr::runFastCondition(fast, fast.table, impl_->ctx, exact);
  expr::Evaluator ev(impl_->ctx, false);
  return ev.cond(*e.root);
}

bool ExprEngine::testsRecordBytes(CompiledExpr& e) {
  const expr::FastCondition& fast = impl_->fastFor(e);
  return fast.usable && fast.bytesOnly;
}

bool ExprEngine::testRecord(CompiledExpr& e, const char* record) const {
  return expr::runFastConditionOnBytes(e.fast, record, exact);
}

void ExprEngine::testRecords(CompiledExpr& e, const char* first, std::uint32_t count, std::uint32_t recordLen,
                             unsigned char* matches) const {
  expr::runFastConditionOnRecords(e.fast, first, count, recordLen, exact, matches);
}

std::uint32_t ExprEngine::countRecords(CompiledExpr& e, const char* first, std::uint32_t count,
                                       std::uint32_t recordLen) const {
  return expr::runFastConditionOnRecords(e.fast, first, count, recordLen, exact, nullptr);
}

std::string ExprEngine::type(std::string_view text) {
  CompiledRef c;
  try {
    c = impl_->cached(text);
  } catch (const std::exception&) {
    return "UE";
  }
  try {
    expr::Evaluator ev(impl_->ctx, true);
    return std::string(1, ev.eval(*c->root).typeLetter());
  } catch (const expr::ProgramNeeded&) {
    return impl_->namesResolve(*c->root) ? "UI" : "U";
  } catch (const RuntimeError& e) {
    return e.errorClass() == ErrorClass::UndefinedName ? "U" : "UE";
  } catch (const std::exception&) {
    return "UE";
  }
}

void ExprEngine::setTextCodePage(const CodePage& cp) {
  textCodePage_ = cp;
  ++impl_->meaningGeneration;
}

void ExprEngine::registerFunction(std::string_view name, ProgramFunction fn, ProgramMeaning meaning) {
  std::string key = MemVars::normalize(name);
  impl_->programs[key] = std::move(fn);
  auto& same = impl_->sameSoundex;
  std::erase(same, key);
  if (meaning == ProgramMeaning::SameSoundex) same.push_back(std::move(key));
  // Fast forms built with the old meaning are stale.
  ++impl_->meaningGeneration;
}

}  // namespace qd
