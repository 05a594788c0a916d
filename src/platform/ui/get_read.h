// Input forms (@ ... GET / READ): fields that edit variables of any kind
// through pictures, with validation.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qd {

class Runtime;

struct GetField {
  int row = 0;
  int col = 0;
  Value* var = nullptr;  // character, numeric, date or logical variable
  std::string picture;   // "@!", "@K", "@S65", "999", "!", ... or ""
  // VALID: while it answers false the cursor stays in the field.
  std::function<bool(const Value&)> valid;
  std::string name;  // READVAR() name, upper case
  // Set by READ when a date typed into the field was refused ("Invalid
  // Date"), so that a caller can tell Esc after a refusal from a plain Esc.
  bool dateRefused = false;
};

// READ: edits the fields in turn. Enter on the last field, Ctrl-W, PgUp/PgDn
// end it keeping the values; Esc ends it with the current field unchanged and
// LASTKEY 27. Hot keys run inside it (the field's buffer is assigned to its
// variable before the call and reloaded after it).
void readGets(Runtime& rt, std::vector<GetField>& fields);

// Shows a field's value as its picture formats it (@ ... SAY ... PICTURE).
std::string formatForGet(const Value& v, const std::string& picture);
// The same with dates as mm/dd/yyyy when century is true.
std::string formatForGet(const Value& v, const std::string& picture, bool century);

// A VALID given as an expression text (for example "m->answer $ 'YN'"),
// compiled once and evaluated against the variables each time the field is
// left; READ assigns the field's variable before it runs. Throws
// ExpressionError when the text does not parse.
std::function<bool(const Value&)> validFromExpression(Runtime& rt, std::string_view text);

}  // namespace qd
