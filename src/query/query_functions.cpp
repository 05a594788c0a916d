// QLIKE, the equality of two Soundex codes, registered into the expression
// engine so that query texts can call QLIKE(field, "text"); and the epoch
// of query texts.
#include "query/query_functions.h"

#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/value/text.h"

namespace qd {

bool qlike(std::string_view first, std::string_view second) { return soundex(first) == soundex(second); }

ProgramFunction qlikeFunction() {
  return [](std::vector<Value>& args) {
    // Anything but two texts is simply not alike (a missing argument counts
    // as an empty text).
    auto text = [&](std::size_t i) -> std::string {
      return i < args.size() && args[i].isText() ? args[i].str() : std::string();
    };
    return Value::logic(qlike(text(0), text(1)));
  };
}

void registerQueryFunctions(Runtime& rt) {
  // Its meaning is known to the engine, so a count tests it on the records'
  // bytes.
  rt.expr.registerFunction("QLIKE", qlikeFunction(), ProgramMeaning::SameSoundex);
  rt.expr.epoch = kQueryEpoch;
}

}  // namespace qd
