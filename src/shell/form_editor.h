// EDITFORM, the form letter editor: the memo editor over the working text
// TEMPFORM at the form width, with the key handler F_L_U that keeps the
// Line/Col display up to date and adds F1 (help window), F2 (a field
// placeholder picked from the table's fields, optionally in proper format)
// and F3 (the date placeholder).
#pragma once

#include <string>
#include <string_view>

namespace qd {

class Runtime;
struct FormlState;
struct MemoPlace;

// Placeholder marks (code page 437): « ▌ ».
inline constexpr char kOpenMark = '\xAE';
inline constexpr char kProperMark = '\xDD';
inline constexpr char kCloseMark = '\xAF';

// «DTOC(date())»
std::string datePlaceholder();
// «NAME» or «▌NAME»; trailing blanks of the field name are removed.
std::string fieldPlaceholder(std::string_view fieldName, bool properFormat);

// Edits st.tempform in place; true when saved (F10 / Ctrl-W), false after Esc
// (the text is then as it was). Esc on a changed text asks first. `place`
// (optional) carries the cursor, the view and the changed state from one
// run of the editor to the next on the same letter (memo_editor.h).
bool editform(Runtime& rt, FormlState& st, MemoPlace* place = nullptr);

// F_L_U(MODE, LINE, COL): the editor's key handler.
int f_l_u(Runtime& rt, const FormlState& st, int mode, int line, int col);

}  // namespace qd
