// One leaf of a fast condition tested on one record's bytes, and the
// program run leaf after leaf over one record: the plain form every kernel
// of the record lists (condition_kernels.h) must agree with.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/expr/evaluator.h"
#include "platform/expr/fast/fast_bytes.h"
#include "platform/expr/fast/fast_condition.h"
#include "platform/expr/operators.h"
#include "platform/table/field_codec.h"
#include "platform/value/text.h"

namespace qd::expr {

// The relations of a field's bytes with a text, with the common "=" (a
// prefix test with EXACT off) and "==" done in line.
inline bool textStep(Op op, std::string_view a, std::string_view b, bool exact) noexcept {
  if (!exact && (op == Op::Eq || op == Op::Ne)) {
    bool eq = b.size() <= a.size();
    for (std::size_t i = 0; eq && i < b.size(); ++i) eq = a[i] == b[i];
    return op == Op::Eq ? eq : !eq;
  }
  if (op == Op::ExactEq) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  return textRelation(op, a, b, exact);
}

// One leaf on the record at `rec`; ctx (for the tree walker's leaves) is
// never used when the condition is bytesOnly. `values` and `text` are the
// condition's steps of values and a scratch for them.
[[gnu::always_inline]] inline bool evalLeaf(const FastStep& s, const char* rec, EngineContext* ctx, bool exact,
                                            const ValueStep* values, char* text) {
  using Code = FastStep::Code;
  auto bytes = [rec](std::uint32_t off, std::uint32_t len) { return std::string_view(rec + off, len); };
  switch (s.code) {
    case Code::TextField: {
      const std::string_view f = bytes(s.offset, s.len);
      return s.swapped ? textStep(s.op, s.text, f, exact) : textStep(s.op, f, s.text, exact);
    }
    case Code::TextPrefix: {
      if (exact) return textStep(s.op, bytes(s.offset, s.len), s.text, exact);  // "=" compares the whole field
      std::uint64_t w;
      std::memcpy(&w, rec + s.offset, 8);
      return ((w & s.mask) == s.word) == (s.op == Op::Eq);
    }
    case Code::TextFields: return textStep(s.op, bytes(s.offset, s.len), bytes(s.offset2, s.len2), exact);
    case Code::NumField: {
      const double f = parseFieldNumber(bytes(s.offset, s.len));
      return s.swapped ? orderedRelation(s.op, s.number, f) : orderedRelation(s.op, f, s.number);
    }
    case Code::NumFields:
      return orderedRelation(s.op, parseFieldNumber(bytes(s.offset, s.len)),
                             parseFieldNumber(bytes(s.offset2, s.len2)));
    case Code::DateField: {
      const std::int32_t f = dbf::decodeDate(bytes(s.offset, s.len));
      return s.swapped ? orderedRelation(s.op, s.day, f) : orderedRelation(s.op, f, s.day);
    }
    case Code::DateFields:
      return orderedRelation(s.op, dbf::decodeDate(bytes(s.offset, s.len)), dbf::decodeDate(bytes(s.offset2, s.len2)));
    case Code::LogicField: return dbf::decodeLogical(bytes(s.offset, s.len));
    case Code::EmptyText: return isBlankText(bytes(s.offset, s.len));
    case Code::EmptyNum: return parseFieldNumber(bytes(s.offset, s.len)) == 0.0;
    case Code::EmptyDate: return emptyDate(bytes(s.offset, s.len));
    case Code::EmptyLogic: return !dbf::decodeLogical(bytes(s.offset, s.len));
    case Code::Values:
    case Code::ValuesEmpty:
    case Code::SoundexIs:
    case Code::SoundexSame:
    case Code::TextIs: return runValueLeaf(s, values, rec, text, exact);
    default: return Evaluator(*ctx, false).cond(*s.node);
  }
}

}  // namespace qd::expr
