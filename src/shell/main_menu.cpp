// FORML: the run state, the main screen, the main menu loop and its items.
#include "shell/main_menu.h"

#include <cstdio>

#include "merge/letter_lines.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/console/scoped_hot_key.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/menu.h"
#include "platform/value/text.h"
#include "query_builder/query_builder.h"
#include "shell/error_guard.h"
#include "shell/form_library.h"
#include "shell/print_run.h"
#include "shell/run_state.h"
#include "tagging/tag_browser.h"
#include "toolkit/dialogs.h"
#include "toolkit/environment.h"
#include "toolkit/help_window.h"
#include "toolkit/windows.h"
#include "video/video.h"

namespace qd {

namespace {

// Both lists hold the field names of the current table, in field order.
void fieldListsFromTable(Runtime& rt, FormlState& st) {
  const auto& fields = rt.areas.table()->fields();
  st.f_field = Value::array(fields.size());
  st.f_fdescr = Value::array(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    *st.f_field.at(i + 1) = Value::chr(fields[i].name);
    *st.f_fdescr.at(i + 1) = Value::chr(fields[i].name);
  }
}

bool queryActive(const Runtime& rt) {
  const Value* q = rt.vars.find(kQueryVar);
  return q && q->isText() && !isBlank(q->str());
}

void bindKeys(Runtime& rt) {
  registerToolkitProcedures(rt);
  HotKeys& keys = rt.keyboard.hotKeys();
  // F1 and F2 reach the screen that is active (the editor's key handler).
  keys.remove(key::F2);
  keys.remove(key::F1);
  keys.set(key::F10, "CTRLW");  // save-and-leave throughout the program
}

// F1 at the main menu.
void mainMenuHelp(Runtime& rt) {
  static constexpr HelpLine kLines[] = {
      {3, "Help with the Main Menu"},
      {5, "Move to an item with \x18 and \x19 and press ENTER, or type the"},
      {6, "first letter of the item:"},
      {8, "     Select form          choose the form letter to work with"},
      {9, "     Create new Form      write a new form letter"},
      {10, "     Edit current form    change the current form letter"},
      {11, "     Print form letters   one letter for each record chosen"},
      {12, "     Build Query          choose the records by a condition"},
      {13, "     Form width           the line length of the letters"},
      {14, "     Output to            the printer, or a file"},
      {15, "     Tag records          mark the records to print"},
      {16, "     Quit or Escape       leave the program"},
      {18, "A form letter holds fields of the database between \xAE \xAF;"},
      {19, "each letter printed shows them filled in from one record."},
  };
  helpWindow(rt, kLines);
}

void paintMainScreen(Runtime& rt) {
  // Dark grey on black under the main window: the colour it saves.
  rt.screen.setColor("8");
  cls(rt, 8, "\xB0");
  makewind(rt, "f_ltr", 1, 4, 12, 30, colourVar(rt, "C_NORMCOL"));  // never closed
  bxx(rt, 20, 1, 23, 78);
  rt.screen.say(1, 5, "[Form Letters Utility]");
}

void paintStatus(Runtime& rt, const FormlState& st) {
  prnt(rt, 1, 65, queryActive(rt) ? "[Query Active]" : "[No Query    ]", st.standard);
  // The description in the run's code page, drawn as its characters.
  rt.screen.say(21, 4, "CURRENT FORM ->" + shownDescription(rt, st.curr_form), static_cast<std::uint8_t>(st.standard));
  prnt(rt, 22, 4, "DATAFILE     ->" + rt.areas.alias(rt.areas.areaOf(st.dbf_alias)), st.standard);
}

std::vector<MenuPrompt> menuItems(const Runtime& rt, const FormlState& st) {
  char width[8];
  std::snprintf(width, sizeof width, "%3d", st.width);
  return {
      {2, 8, "Select form", ""},
      {3, 8, "Create new Form", ""},
      {4, 8, "Edit current form", ""},
      {5, 8, "Print form letters", ""},
      {6, 8, queryActive(rt) ? "Modify Query " : "Build Query  ", ""},
      {7, 8, std::string("Form width :") + width, ""},
      {8, 8, "Output to :" + std::string(outputLabel(st.output)), ""},
      {9, 8, "Tag records to print", ""},
      {10, 8, "Quit", ""},
  };
}

[[noreturn]] void quit(Runtime& rt) {
  cls(rt);
  showQuitPanel(rt);
  rt.screen.setCursor(0, 0);
  rt.screen.clear(0, 0, 0, 79);
  rt.keyboard.waitKey();
  throw ProgramExit{0};
}

void tagRecords(Runtime& rt, FormlState& st) {
  // A fresh list every time: tags from an earlier visit are discarded.
  Value& tag = rt.vars.declarePublic("TAG");
  tag = Value::array(100);
  tagit(rt, tag, &st.f_field, &st.f_fdescr);
}

void runItem(Runtime& rt, FormlState& st, int item) {
  switch (item) {
    case 1: selectForm(rt, st); break;
    case 2: createForm(rt, st); break;
    case 3:
      if (st.formIsCurrent()) editCurrentForm(rt, st);
      break;
    case 4:
      if (st.formIsCurrent()) printRun(rt, st);
      break;
    case 5: query(rt); break;
    case 6: {
      Value width = Value::integer(st.width);
      one_read(rt, "Form width ", width, "999", "WIDTH");
      const int asked = static_cast<int>(width.num());
      // A letter cannot be laid out at any other width: it would print as nothing.
      if (asked < kMinLetterWidth || asked > kMaxLetterWidth) {
        msg(rt, {"The form width must be from " + std::to_string(kMinLetterWidth) + " to " +
                     std::to_string(kMaxLetterWidth) + " characters;",
                 "it stays " + std::to_string(st.width) + "."});
        break;
      }
      st.width = asked;
      break;
    }
    case 7: st.output = st.toPrinter() ? LetterOutput::File : LetterOutput::Printer; break;
    case 8: tagRecords(rt, st); break;
    default: break;
  }
}

std::string runForml(Runtime& rt, const Value* fields, const Value* descriptions) {
  if (!rt.areas.table()) return "";
  FormlState st;
  st.dbf_alias = rt.areas.alias();

  inittes(rt);
  bindKeys(rt);
  openFormLibrary(rt, st);
  capslock(rt);
  rt.screen.showCursor(true);

  ScopedWindow initializing(rt, "fMINUTE", 9, 30, 11, 50, colourVar(rt, "C_NORMCOL"));
  rt.screen.say(10, 31, "Initializing...");
  if (fields && descriptions && fields->isArray() && descriptions->isArray()) {
    st.f_field = *fields;
    st.f_fdescr = *descriptions;
  } else {
    fieldListsFromTable(rt, st);
  }
  // A query in force may call QLIKE before the builder is first opened.
  registerQueryFunctions(rt);
  Value& queryExp = rt.vars.declarePublic(kQueryVar);
  if (!queryExp.isChar()) queryExp = Value::chr("");  // a query already in force stays
  initializing.close();

  paintMainScreen(rt);
  st.standard = standard(rt);

  for (;;) {
    paintStatus(rt, st);
    if (Table* data = rt.areas.table(rt.areas.areaOf(st.dbf_alias))) data->goTop();
    {
      // Only while the menu itself waits: the editor's key handler has F1 of its own.
      const ScopedHotKey help(rt.console, key::F1, "MENU_HELP", [&rt] { mainMenuHelp(rt); });
      st.menu_sele = menuTo(rt, menuItems(rt, st), st.menu_sele);
    }
    if (st.menu_sele == 0 || st.menu_sele == 9) quit(rt);
    const int item = st.menu_sele;
    // A failed open or printing that the user retries runs the item again.
    underErrorPolicy(rt, [&] { runItem(rt, st, item); });
    rt.areas.selectAlias(st.dbf_alias);
  }
}

}  // namespace

std::string forml(Runtime& rt) { return runForml(rt, nullptr, nullptr); }

std::string forml(Runtime& rt, const Value& fields, const Value& descriptions) {
  return runForml(rt, &fields, &descriptions);
}

}  // namespace qd
