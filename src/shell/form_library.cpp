// The form library: FORM.DBF opened beside the data table, the pick list of
// form descriptions, and the Select / Create / Edit flows of the main menu.
#include "shell/form_library.h"

#include <algorithm>
#include <cerrno>

#include "forms/form_store.h"
#include "forms/imported_text.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/core/code_pages.h"
#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/core/scope_guard.h"
#include "platform/core/text_encoding.h"
#include "platform/core/unicode_case.h"
#include "platform/files/files.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/memo_editor.h"
#include "platform/value/text.h"
#include "shell/error_guard.h"
#include "shell/form_editor.h"
#include "shell/run_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/pick_lists.h"

namespace qd {

namespace {

// Thrown out of the error policy's retry loop when the library cannot be
// created because the directory may not be written.
struct ReadOnlyDirectory {};

constexpr std::size_t kImportLimit = 4000;  // a text file gives at most this much

int fieldOf(Table& t, std::string_view name) { return t.fieldIndex(name); }

void reselectData(Runtime& rt, const FormlState& st) { rt.areas.selectAlias(st.dbf_alias); }

// The text file import of Create new Form: the file name prompt, the file
// pick list for a blank name or a wildcard pattern, the first 4000
// characters of the file up to a Ctrl-Z (a message says where it stopped),
// its line ends made CR LF.
// A file in UTF-8, as today's editors write it, is turned into code page
// 437 first, with the substitutes typed text gets for characters without a
// glyph. "" when nothing is imported.
std::string importTextFile(Runtime& rt) {
  Value getf = Value::chr(std::string(12, ' '));
  one_read(rt, "File to import (ENTER or *Wildcards for picklist - ESC to exit)", getf, "", "GETF");
  if (rt.keyboard.lastKey() == key::Esc) return {};
  std::string name(trimBlanks(getf.str()));
  if (name.empty() || name.find('*') != std::string::npos) {
    if (name.empty()) name = "*.*";
    name = popex(rt, name);
  }
  if (rt.keyboard.lastKey() == key::Esc || name.empty() || !fileExists(name)) return {};
  std::string text;
  underErrorPolicy(rt, [&] { text = readTextFile(name); });
  if (isUtf8Text(text)) text = utf8TextToCp437(text);
  // Cut at a Ctrl-Z, line ends made CR LF.
  ImportedText imported = importedFormText(text);
  if (imported.leftOut > 0) {
    msg(rt, {"The import stopped at a Ctrl-Z (the end mark of a DOS text file)",
             "after " + std::to_string(imported.cutAt) + " characters; the " + std::to_string(imported.leftOut) +
                 " characters after it were left out."});
  }
  text = std::move(imported.text);
  if (text.size() > kImportLimit) text.resize(kImportLimit);
  return text;
}

// A failure that says the file or the directory may not be written.
bool readOnlyFailure(const OpenError& e) noexcept {
  return e.osError() == EACCES || e.osError() == EPERM || e.osError() == EROFS;
}

// Opens the library in the selected area for writing, or read-only where it
// may not be written (a read-only FORM.DBF or FORM.DBT, a read-only disk):
// it is listed, selected and printed all the same.
void useLibrary(Runtime& rt) {
  try {
    rt.areas.use(std::string(kFormFile), std::string(kFormAlias), OpenMode::ReadWrite);
  } catch (const OpenError& e) {
    if (e.sharing() || !readOnlyFailure(e)) throw;
    rt.areas.use(std::string(kFormFile), std::string(kFormAlias), OpenMode::ReadOnly);
  }
}

void noLibraryMessage(Runtime& rt) {
  msg(rt, {"There is no form library in this directory, and none can be created:",
           "the directory may not be written. Start QUILLDOC where it can create",
           "FORM.DBF and FORM.DBT to write form letters."});
}

// The library ready to take a save. One open read-only is opened again for
// writing first (FORM.DBF may have been made writable meanwhile); when it
// still may not be written a message says so and nothing is returned: the
// caller keeps the letter in the editor.
Table* writableLibrary(Runtime& rt) {
  Table* lib = formLibrary(rt);
  if (!lib) {
    noLibraryMessage(rt);
    return nullptr;
  }
  if (!lib->readOnly()) return lib;
  const int current = rt.areas.current();
  const std::uint32_t recno = lib->recNo();
  rt.areas.select(rt.areas.areaOf(kFormAlias));
  underErrorPolicy(rt, [&] { useLibrary(rt); });
  lib = formLibrary(rt);
  if (lib && recno <= lib->recCount()) lib->goTo(recno);
  rt.areas.select(current);
  if (lib && !lib->readOnly()) return lib;
  msg(rt, {"The form library FORM.DBF / FORM.DBT is read-only here:",
           "the letter cannot be saved. It stays in the editor; make the",
           "library writable and press F10 again, or leave with Esc."});
  return nullptr;
}

// A save of the library under the one Retry loop: a write that fails (a
// full disk, a file size limit) says so at row 0 with "Retry? (Y/N)"; N
// keeps the letter in the editor instead of ending the program. True when
// saved.
template <class Save>
bool savedUnderRetry(Runtime& rt, Save&& save) {
  if (underErrorPolicy(rt, save, RetryRefusal::GivesUp)) return true;
  msg(rt, {"The letter was not saved; it stays in the editor."});
  return false;
}

}  // namespace

void openFormLibrary(Runtime& rt, const FormlState& st) {
  const int area = rt.areas.firstFree();
  if (area == 0) return;
  rt.areas.select(area);
  try {
    underErrorPolicy(rt, [&] {
      try {
        // A table in another code page gets a library in UTF-8, where its
        // letters can hold every character the table can.
        createFormLibraryIfMissing(rt, !rt.expr.textCodePage().isCp437());
      } catch (const OpenError& e) {
        if (!readOnlyFailure(e)) throw;
        throw ReadOnlyDirectory{};
      }
    });
  } catch (const ReadOnlyDirectory&) {
    // The program goes on without a library: letters can be neither kept nor printed.
    noLibraryMessage(rt);
    reselectData(rt, st);
    return;
  }
  underErrorPolicy(rt, [&] {
    rt.areas.select(area);
    useLibrary(rt);
  });
  // A FORM.DBF of another program: without the library's two fields the
  // first Select form or save would stop the program, and a letter typed in
  // the meantime would be lost.
  if (const Table* t = rt.areas.table(area); t && !isFormLibrary(*t)) {
    rt.areas.close(area);
    const std::string lines[] = {" FORM.DBF here is not a QUILLDOC form library (no fields DESCRIPT, MEMO_ORIG).",
                                 " Move it away, or start QUILLDOC in another directory."};
    rt.screen.clear();
    for (const std::string& line : lines) rt.output.qout(line);
    throw ProgramExit{2, lines[0] + "\n" + lines[1]};
  }
  reselectData(rt, st);
}

Table* formLibrary(Runtime& rt) {
  const int area = rt.areas.areaOf(kFormAlias);
  return area ? rt.areas.table(area) : nullptr;
}

bool selectFormLibrary(Runtime& rt) {
  const int area = rt.areas.areaOf(kFormAlias);
  if (area == 0 || !rt.areas.table(area)) return false;
  rt.areas.select(area);
  return true;
}

namespace {

// The code page a UTF-8 letter is edited in on the screen: a character a
// byte, as the editor works; the soft return and the marks at their code
// page 437 bytes, then the letter's own characters, then the letters of
// the table's code page and of code page 437 (what may be typed), then
// their other characters, as long as bytes are left.
CodePage editingPage(std::string_view utf8, const CodePage& run) {
  std::array<char32_t, 128> half;
  half.fill(0xFFFD);
  auto slot = [&](int b) -> char32_t& { return half[static_cast<std::size_t>(b - 0x80)]; };
  slot(0x8D) = 0x8D;
  slot(0xAE) = U'\u00AB';
  slot(0xAF) = U'\u00BB';
  slot(0xDD) = U'\u258C';
  std::size_t next = 0;
  auto place = [&](char32_t c) {
    if (c < 0xA0 || c == 0xFFFD || std::find(half.begin(), half.end(), c) != half.end()) return;
    while (next < half.size() && half[next] != 0xFFFD) ++next;
    if (next < half.size()) half[next] = c;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t len = utf8Sequence(utf8, i, c);
    if (len) place(c);
    i += len ? len : 1;
  }
  for (const bool letters : {true, false}) {
    for (const CodePage* page : {&run, &CodePage::cp437()}) {
      if (page->isUtf8()) continue;
      for (int b = 0x80; b < 256; ++b) {
        const char32_t c = page->unicode(static_cast<std::uint8_t>(b));
        if (isLetterChar(c) == letters) place(c);
      }
    }
  }
  return CodePage::ofCharacters(half, -1);
}

// A letter of the library in the code page it is edited in (code page 437,
// or `page` for a UTF-8 library); nothing when it does not fit.
std::optional<std::string> editableText(const std::string& text, bool utf8, const CodePage& page) {
  if (!utf8) return text;
  std::string out;
  char32_t unheld = 0;
  if (!recodeText(text, *CodePage::load(kUtf8CodePage), page, out, unheld)) return std::nullopt;
  return out;
}
// The edited letter as the library stores it. A UTF-8 letter keeps no soft
// returns (141 10, no UTF-8): each becomes what the wrap shows for it, one
// blank after a word, nothing after a blank.
std::string storedText(const std::string& edited, bool utf8, const CodePage& page) {
  if (!utf8) return edited;
  std::string flowed;
  for (std::size_t i = 0; i < edited.size(); ++i) {
    if (edited[i] == '\x8D' && i + 1 < edited.size() && edited[i + 1] == '\n') {
      if (flowed.empty() || flowed.back() != ' ') flowed.push_back(' ');
      ++i;
      continue;
    }
    flowed.push_back(edited[i]);
  }
  return page.toUtf8(flowed);
}
// A description typed in the run's code page, for the library.
std::string libraryDescription(Runtime& rt, const std::string& typed, bool utf8) {
  const CodePage& run = rt.screen.textCodePage();
  if (utf8) return run.toUtf8(typed);
  return run.isCp437() ? typed : run.toCp437Text(typed);
}
void cannotEditMessage(Runtime& rt) {
  msg(rt, {"This letter holds more kinds of characters than the editor can show.",
           "Edit it with quilldoc forms export and quilldoc forms import."});
}

}  // namespace

std::string formDescription(Runtime& rt) {
  const Table* t = formLibrary(rt);
  return t ? formDescriptionOf(*t) : std::string(kDescriptLen, ' ');
}

std::string formText(Runtime& rt) {
  const Table* t = formLibrary(rt);
  return t ? formTextOf(*t) : std::string();
}

std::string descriptionUtf8(Runtime& rt, std::string_view description) {
  const Table* lib = formLibrary(rt);
  if (lib && formEncoding(*lib) == TextEncoding::Utf8) return std::string(description);
  return cp437ToUtf8(description);
}

std::string shownDescription(Runtime& rt, std::string_view description) {
  const CodePage& run = rt.screen.textCodePage();
  const Table* lib = formLibrary(rt);
  const bool utf8 = lib && formEncoding(*lib) == TextEncoding::Utf8;
  if (!utf8 && run.isCp437()) return std::string(description);
  std::string text = utf8 ? std::string(description) : cp437ToUtf8(description);  // returned as it is for UTF-8
  if (run.isUtf8()) return text;
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = U'?';
    const std::size_t len = utf8Sequence(text, i, c);
    i += len ? len : 1;
    if (const int b = run.byteOf(c); b >= 0) shown.push_back(static_cast<char>(b));
    else if (const std::string_view sub = cp437Substitute(c); !sub.empty()) shown.push_back(sub.front());
    else shown.push_back(' ');
  }
  return shown;
}

int pick_forml(Runtime& rt) {
  Table* t = rt.areas.table();
  if (!t) return 0;
  const std::vector<FormEntry> entries = formEntries(*t);
  // At least one entry: with an empty library it stays unassigned and the
  // list offers nothing.
  Value forms = Value::array(std::max<std::size_t>(entries.size(), 1));
  // Shown in the run's code page, as every list is.
  for (const FormEntry& e : entries) *forms.at(e.recno) = Value::chr(shownDescription(rt, e.description));
  return mchoice(rt, forms, 6, 10, 16, 65);
}

void selectForm(Runtime& rt, FormlState& st) {
  if (!selectFormLibrary(rt)) {
    noLibraryMessage(rt);
    return;
  }
  if (rt.areas.table()->recCount() == 0) {
    msg(rt, {"There are no form letters yet.", "Choose \"Create new Form\" to write the first one."});
    reselectData(rt, st);
    return;
  }
  const int n = pick_forml(rt);
  if (n > 0) rt.areas.table()->goTo(static_cast<std::uint32_t>(n));
  // After Esc the library stands on its last form, which becomes current.
  st.curr_form = formDescription(rt);
  reselectData(rt, st);
}

void createForm(Runtime& rt, FormlState& st) {
  Table* lib = formLibrary(rt);
  if (!lib) {
    noLibraryMessage(rt);
    return;
  }
  const std::uint32_t previous = lib->recNo();

  // A description typed to the end of the field waits for Enter: the keys
  // typed after it must not answer the next questions. Esc gives up the new
  // form (a blank description could neither be edited nor printed).
  Value descript = Value::chr(std::string(kDescriptLen, ' '));
  const bool confirm = rt.settings.on(Setting::Confirm);
  rt.settings.set(Setting::Confirm, true);
  one_read(rt, "Enter a description for the form letter", descript, "@!", "DESCRIPT");
  rt.settings.set(Setting::Confirm, confirm);
  if (rt.keyboard.lastKey() == key::Esc) {
    reselectData(rt, st);
    return;
  }
  st.tempform.clear();
  const bool utf8 = formEncoding(*lib) == TextEncoding::Utf8;
  std::string shellText;  // the letter it starts from, in the library's encoding

  // The first choice is "No": a false answer ("Yes" or Esc) takes a shell.
  if (!messyn(rt, "Use another form letter as a shell ?", "No", "Yes")) {
    selectFormLibrary(rt);
    const int n = pick_forml(rt);
    if (n > 0) lib->goTo(static_cast<std::uint32_t>(n));
    shellText = formText(rt);
    reselectData(rt, st);
  } else if (!messyn(rt, "Import a text file as a shell ?", "No", "Yes")) {
    shellText = utf8 ? encodeText(TextEncoding::Utf8, importTextFile(rt)) : importTextFile(rt);
  }
  const CodePage page = utf8 ? editingPage(shellText, rt.screen.textCodePage()) : CodePage::cp437();
  const std::optional<std::string> editable = editableText(shellText, utf8, page);
  if (!editable) cannotEditMessage(rt);
  st.tempform = editable.value_or(std::string());
  st.letterPage = utf8 ? &page : nullptr;
  const ScopeGuard edited([&st]() noexcept { st.letterPage = nullptr; });

  // F10 saves; where the library may not be written the letter goes back
  // into the editor as it was left, so nothing typed is lost and Esc still
  // asks before throwing it away.
  bool saved = false;
  const std::string shell = st.tempform;
  MemoPlace place;
  while (!saved && editform(rt, st, &place)) {
    lib = writableLibrary(rt);
    if (!lib) continue;
    selectFormLibrary(rt);
    std::string description = libraryDescription(rt, descript.str(), utf8);
    // The field's 50 bytes, cut at the end of a character (a Cyrillic or
    // Greek letter takes two bytes of UTF-8).
    std::size_t kept = std::min<std::size_t>(description.size(), kDescriptLen);
    if (utf8 && kept < description.size())
      while (kept > 0 && (static_cast<unsigned char>(description[kept]) & 0xC0) == 0x80) --kept;
    description.resize(kept);
    description.resize(kDescriptLen, ' ');
    saved = savedUnderRetry(rt, [&] {
      lib->append({{fieldOf(*lib, "DESCRIPT"), Value::chr(description)},
                   {fieldOf(*lib, "MEMO_ORIG"), Value::memo(storedText(st.tempform, utf8, page))}});
    });
    if (saved) st.curr_form = formDescription(rt);
    else reselectData(rt, st);
  }
  if (!saved) st.tempform = shell;
  if (!saved && st.formIsCurrent()) {
    // Cancelled: the shell pick list may have moved the library; the form
    // shown as current stays the one that is edited and printed.
    if (Table* t = formLibrary(rt)) t->goTo(previous);
  }
  reselectData(rt, st);
}

void editCurrentForm(Runtime& rt, FormlState& st) {
  if (!formLibrary(rt) || !selectFormLibrary(rt)) return;
  const bool utf8 = formEncoding(*formLibrary(rt)) == TextEncoding::Utf8;
  const std::string letter = formText(rt);
  const CodePage page = utf8 ? editingPage(letter, rt.screen.textCodePage()) : CodePage::cp437();
  const std::optional<std::string> editable = editableText(letter, utf8, page);
  if (!editable) {
    cannotEditMessage(rt);
    reselectData(rt, st);
    return;
  }
  st.letterPage = utf8 ? &page : nullptr;
  const ScopeGuard edited([&st]() noexcept { st.letterPage = nullptr; });
  const std::string& stored = *editable;
  st.tempform = stored;
  MemoPlace place;  // the letter goes back into the editor as it was left
  bool saved = false;
  while (!saved && editform(rt, st, &place)) {
    Table* lib = writableLibrary(rt);
    if (!lib) continue;
    selectFormLibrary(rt);
    saved = savedUnderRetry(
        rt, [&] { lib->replace(fieldOf(*lib, "MEMO_ORIG"), Value::memo(storedText(st.tempform, utf8, page))); });
    if (!saved) reselectData(rt, st);
  }
  if (!saved) st.tempform = stored;
  reselectData(rt, st);
}

}  // namespace qd
