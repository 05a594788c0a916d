// TAGIT: the browse of the current table with a check-mark column in front,
// its key handler TAGUDF and IS_IT_TAG, the test the mark column calls.
#include "tagging/tag_browser.h"

#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "platform/expr/scoped_function.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/table_browser.h"
#include "toolkit/toolkit.h"

namespace qd {

namespace {

constexpr char kCheckMark = '\xFB';   // character 251 of the PC character set
const std::string kLine6(6, '\xC4');  // six horizontal line characters

// The state of one TAGIT call.
class TagBrowser {
 public:
  TagBrowser(Runtime& rt, ArrayData& tagged) : rt_(rt), tagged_(tagged) { taglen_ = static_cast<int>(tagged_.size()); }

  // TAGUDF(mode, column): 0 stops the browse, 1 goes on, 2 redraws the rows.
  int tagudf(int mode, int /*column*/) {
    Table* table = rt_.areas.table();
    const bool onRecord = table && table->recCount() > 0 && !table->eof();
    const double recno = table ? static_cast<double>(table->recNo()) : 0;
    if (mode == 0) {
      rt_.screen.sayGlyphs(6, 50, onRecord && isTagged(tagged_, recno) ? "TAGGED" : kLine6);
      return 1;
    }
    switch (rt_.keyboard.lastKey()) {
      case key::Space:
        if (!onRecord) return 1;  // no record under the highlight
        if (removeTag(tagged_, recno)) {
          rt_.screen.sayGlyphs(6, 50, kLine6);
          --tagno_;
        } else if (tagno_ >= taglen_ || !tagged_.back().isUndef()) {
          // (a full last slot would drop off: an array passed in with tags)
          msg(rt_, {"Maximum records tagged"});
        } else {
          insertTag(tagged_, recno);
          rt_.screen.say(6, 50, "TAGGED");
          ++tagno_;
        }
        return 2;  // the mark column shows the change at once
      case key::Esc: return 0;
      default: return 1;
    }
  }

 private:
  Runtime& rt_;
  ArrayData& tagged_;
  int tagno_ = 0;
  int taglen_ = 0;
};

std::string textAt(const ArrayData& a, std::size_t i) {
  return i < a.size() && a[i].isText() ? a[i].str() : std::string();
}

}  // namespace

ProgramFunction isItTagFunction(const ArrayData& tags) {
  return [&tags](std::vector<Value>& args) {
    return Value::logic(!args.empty() && args[0].isNum() && isTagged(tags, args[0].num()));
  };
}

bool tagit(Runtime& rt, Value& tag, const Value* fields, const Value* headings) {
  if (!tag.isArray() || !tag.arr()) return false;
  Table* table = rt.areas.table();
  if (!table) return false;  // nothing to browse

  const std::string tagenv = save_env(rt);
  inittes(rt);
  TagBrowser browser(rt, *tag.arr());
  att(rt, 0, 0, 24, 79, 8);

  // The column lists, the caller's arrays copied, never changed.
  std::vector<std::string> columns, heads;
  if (!fields || !fields->isArray() || !fields->arr()) {
    for (const FieldInfo& f : table->fields()) {
      columns.push_back(f.name);
      heads.push_back(f.name);
    }
  } else {
    const ArrayData& cols = *fields->arr();
    const auto n = static_cast<std::size_t>(alength(cols));
    const ArrayData* given = headings && headings->isArray() && headings->arr() ? headings->arr().get() : nullptr;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string text = textAt(cols, i);
      if (text.empty()) break;  // the browse's columns end at an empty text
      columns.push_back(text);
      heads.push_back(given ? textAt(*given, i) : text);
    }
  }
  const std::string mark(1, kCheckMark);
  columns.insert(columns.begin(), "IIF(IS_IT_TAG(RECNO()),\"" + mark + "\",\" \")");
  heads.insert(heads.begin(), mark);

  ScopedWindow window(rt, "tag", 4, 5, 20, 75);
  rt.screen.box(6, 6, 6, 74);
  rt.screen.sayGlyphs(5, 10, "\x18 \x19 \x1A \x1B     SPACE to tag     ESCAPE to quit");

  BrowseOptions options;
  options.columns = std::move(columns);
  options.glyphColumns = 1;  // the check mark
  options.headings = std::move(heads);
  options.handler = [&browser](int mode, int column) { return browser.tagudf(mode, column); };
  options.frozen = 1;  // the marks stay in view beside any field
  {
    // Outside TAGIT no record counts as tagged.
    const ScopedFunction isItTag(rt.expr, "IS_IT_TAG", isItTagFunction(*tag.arr()),
                                 [](std::vector<Value>&) { return Value::logic(false); });
    browseTable(rt, 7, 6, 19, 74, options);
  }

  window.close();
  rest_env(rt, tagenv);
  return true;
}

}  // namespace qd
