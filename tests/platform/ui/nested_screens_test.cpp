// Screens run inside other screens' handlers and hot keys, the way the form
// letter editor, the query builder's value entry and the pick lists use them:
// a list and a one-letter entry inside the memo editor's handler, a list and
// a browse inside a read's hot keys.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "platform/console/keys.h"
#include "platform/table/work_areas.h"
#include "platform/ui/get_read.h"
#include "platform/ui/list_picker.h"
#include "platform/ui/memo_editor.h"
#include "platform/ui/table_browser.h"
#include "support/headless_runtime.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

namespace fs = std::filesystem;
using test::HeadlessRuntime;

bool yesNo(const Value& v) { return v.str() == "Y" || v.str() == "N"; }

// The editor's key handler: F2 picks a field and asks whether to convert it
// to proper format, then queues the placeholder and has F2 itself ignored.
struct FieldPickEditor {
  HeadlessRuntime h;
  ArrayData shown{Value::chr("Name of the person"), Value::chr("City")};
  std::vector<std::string> names{"NAME", "CITY"};

  int handler(int mode) {
    Console& con = h.con();
    if (mode == 3 || mode == 0) return 0;
    if (con.keyboard.lastKey() != key::F2) return 0;
    int n = listPick(h.rt, 8, 46, 21, 74, shown);
    if (n > 0) {
      Value answer = Value::chr("Y");
      std::vector<GetField> f{{9, 64, &answer, "!", yesNo, "ANSWER"}};
      readGets(h.rt, f);
      con.keyboard.stuff("\xAE" + std::string(answer.str() == "Y" ? "\xDD" : "") +
                         names[static_cast<std::size_t>(n - 1)] + "\xAF");
    }
    return 32;
  }

  std::string run(std::initializer_list<int> keys) {
    h.con().settings.set(Setting::Scoreboard, false);
    h.con().keyboard.setInsertMode(true);
    h.keys(keys);
    h.keys({key::CtrlW});
    MemoOptions opt;
    opt.lineLength = 60;
    opt.handler = [this](int mode, int, int) { return handler(mode); };
    return memoEdit(h.rt, "Dear ", 1, 1, 23, 78, opt);
  }
};

TEST(NestedScreens, FieldPlaceholderFromTheEditorsHandler) {
  EXPECT_EQ(FieldPickEditor().run({key::F2, key::Down, key::Enter, 'x', 'n'}),
            "\xAE"
            "CITY\xAF"
            "Dear ");
  EXPECT_EQ(FieldPickEditor().run({key::F2, key::Enter, 'y'}),
            "\xAE\xDD"
            "NAME\xAF"
            "Dear ");
  EXPECT_EQ(FieldPickEditor().run({key::F2, key::Enter, key::Esc}),
            "\xAE\xDD"
            "NAME\xAF"
            "Dear ");
  EXPECT_EQ(FieldPickEditor().run({key::F2, key::Esc}), "Dear ");
}

TEST(NestedScreens, HotKeysOfAValueEntry) {
  HeadlessRuntime h;
  const test::ScratchDir scratch;  // of this run's own, removed at the end
  const fs::path dir = scratch.path();
  std::string path = (dir / "PEOPLE.DBF").string();
  Table::create(path, {{"NAME", 'C', 10, 0}});
  h.rt.areas.use(path, "PEOPLE", OpenMode::ReadWrite);
  for (const char* n : {"Alice", "Bob", "Carol"}) h.rt.areas.table()->append({{0, Value::chr(n)}});
  h.rt.areas.table()->goTop();

  // F2: pick another field, then end the entry as if Enter were pressed.
  std::string tempVal;
  h.con().keyboard.registerProcedure("Q_ALT_GET", [&] {
    ArrayData fields{Value::chr("PAID"), Value::chr("SENT")};
    int n = listPick(h.rt, 6, 31, 14, 59, fields);
    tempVal = n > 0 ? fields[static_cast<std::size_t>(n - 1)].str() : "";
    h.con().keyboard.stuff("\r");
  });
  // F3: browse the field's values; Enter types the highlighted one.
  h.con().keyboard.registerProcedure("Q_CURR_GET", [&] {
    BrowseOptions o;
    o.columns = {"NAME"};
    o.headings = {"Current Contents"};
    o.handler = [&](int mode, int) {
      if (mode != 4) return 1;
      if (h.con().keyboard.lastKey() == key::Enter) {
        h.con().keyboard.stuff(h.rt.expr.eval("NAME").str());
        return 0;
      }
      return h.con().keyboard.lastKey() == key::Esc ? 0 : 1;
    };
    browseTable(h.rt, 4, 40, 8, 60, o);
  });
  h.con().keyboard.hotKeys().set(key::F2, "Q_ALT_GET");
  h.con().keyboard.hotKeys().set(key::F3, "Q_CURR_GET");

  // A one-letter logical entry still wants T or F after the F2 pick.
  Value logical = Value::chr(" ");
  std::vector<GetField> tf{
      {11, 28, &logical, "", [](const Value& v) { return v.str() == "T" || v.str() == "F"; }, "COMPARE_TO"}};
  h.keys({key::F2, key::Down, key::Enter, 'T'});
  readGets(h.rt, tf);
  EXPECT_EQ(tempVal, "SENT");
  EXPECT_EQ(logical.str(), "T");

  // F3: the browsed value fills the entry, which ends it; the record stays.
  Value text = Value::chr(std::string(10, ' '));
  std::vector<GetField> one{{11, 28, &text, "", {}, "COMPARE_TO"}};
  h.keys({key::F3, key::Down, key::Down, key::Enter});
  readGets(h.rt, one);
  EXPECT_EQ(text.str(), "Carol     ");
  EXPECT_EQ(h.rt.areas.table()->recNo(), 3u);
  EXPECT_EQ(h.term.pending(), 0u);
}

}  // namespace
}  // namespace qd
