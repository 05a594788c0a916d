// GET/READ: pictures and templates, numbers, dates, logicals, editing keys,
// moving between fields, ending the read, VALID and hot keys inside it.
#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "platform/core/code_pages.h"
#include "platform/ui/get_read.h"
#include "platform/value/dates.h"
#include "support/headless_runtime.h"

namespace qd {
namespace {

using test::HeadlessRuntime;
// Light grey on black marks a field at rest, the reverse marks the one being edited. Tests compare
// screen cells with these two to tell which field has the cursor.
constexpr std::uint8_t kStd = 0x07, kEnh = 0x70;

// One field at row 5, column 10, edited by a key script.
Value readOne(HeadlessRuntime& h, Value v, const std::string& picture, const std::vector<int>& keys) {
  // The whole script is queued before the read starts, because readGets returns only when the read
  // is over. A script must therefore hold a key that ends it, or enough characters to fill the
  // last field.
  for (int k : keys) h.term.feed(k);
  // The field points at this function's own copy of the value, so the edited result reaches the
  // caller through the return and the argument passed in stays as it was.
  std::vector<GetField> fields{{5, 10, &v, picture, {}, "V"}};
  readGets(h.rt, fields);
  // A read that ended too early would leave keys behind, and the value alone might still look
  // right.
  EXPECT_EQ(h.term.pending(), 0u) << "keys left over for picture '" << picture << "'";
  return v;
}

// Makes one key of each character and puts the tail, mostly Enter, after them. A byte above 0x7F
// would turn negative where char is signed, so this suits ASCII text; the UTF-8 test builds its
// keys with a cast.
std::vector<int> text(std::string_view s, std::initializer_list<int> tail = {}) {
  std::vector<int> k(s.begin(), s.end());
  k.insert(k.end(), tail);
  return k;
}

// The length of the initial text is the width of the field, so expected values carry their
// trailing blanks.
struct TextCase {
  const char* name;
  std::string initial;
  std::string picture;
  std::vector<int> keys;
  std::string expected;
};

TEST(GetRead, CharacterPicturesAndEditing) {
  // Scripts without Enter rely on a full field ending the read. A refused key leaves the cursor
  // where it is: "a1b2" under AAAA gives "ab  ", with b directly after a. A literal without @R
  // takes a place in the value, so "12345" under 99-99 loses its 3 to the dash and, with 9 typed
  // first, becomes "92-45". With @R the ten digits keep their places and just the first one
  // changes.
  const TextCase cases[] = {
      {"overwrite", "abcde", "", text("xy", {key::Enter}), "xycde"},
      {"@! upper-cases typed and shown text", "abc  ", "@!", text("xy", {key::Enter}), "XYC  "},
      {"@K clears on the first typed character", "QUILLDOC.PRN", "@K", text("A", {key::Enter}), "A           "},
      {"@K keeps the text after a cursor key", "abc", "@K", text("", {key::Right, 'X', key::Enter}), "aXc"},
      {"template ! upper-cases", "y", "!", text("n"), "N"},
      {"template A refuses digits", "    ", "AAAA", text("a1b2", {key::Enter}), "ab  "},
      {"template 9 refuses letters", "    ", "9999", text("1a2", {key::Enter}), "12  "},
      {"template N letters and digits", "   ", "NNN", text("a-1", {key::Enter}), "a1 "},
      {"template # digits blank sign point", "    ", "####", text("1-x.", {key::Enter}), "1-. "},
      {"template Y takes Y/N upper-cased", " ", "Y", text("xy"), "Y"},
      {"template L takes T/F/Y/N", " ", "L", text("qf"), "F"},
      {"literal without @R is stored", "12345", "99-99", text("9", {key::Enter}), "92-45"},
      {"@R literals shown, not stored", "5551234567", "@R (999) 999-9999", text("4", {key::Enter}), "4551234567"},
      {"template shorter than the value keeps the rest", "abcdef", "!!!", text("x", {key::Enter}), "XBCdef"},
      {"backspace deletes left", "abcdef", "", {key::Right, key::Right, key::Backspace, key::Enter}, "acdef "},
      {"del deletes at the cursor", "abcdef", "", {key::Right, key::Del, key::Enter}, "acdef "},
      {"ctrl-y deletes to the end", "hello world", "", {key::CtrlRight, key::CtrlY, key::Enter}, "hello      "},
      {"ctrl-t deletes a word right", "hello world", "", {key::CtrlT, key::Enter}, "world      "},
      {"ctrl-u undoes", "abc", "", {'x', 'y', key::CtrlU, key::Enter}, "abc"},
      {"home and end", "ab   ", "", {key::End, 'c', key::Home, 'X', key::Enter}, "Xbc  "},
      {"left and right", "abc", "", {key::Right, key::Right, key::Left, 'X', key::Enter}, "aXc"},
      {"typing past the end leaves (CONFIRM OFF)", "ab", "", text("xy"), "xy"},
  };
  for (const TextCase& c : cases) {
    // A new runtime for each case keeps insert mode, settings and queued keys from reaching the
    // next one.
    HeadlessRuntime h;
    Value v = readOne(h, Value::chr(c.initial), c.picture, c.keys);
    EXPECT_EQ(v.str(), c.expected) << c.name;
  }
}

// "@!" and "!" make the letters of the run's code page capitals too: и, ё
// of Windows-1251 become И, Ё; code page 437 keeps its accented letters as
// typed, as always.
TEST(GetRead, CapitalsFollowTheRunsCodePage) {
  HeadlessRuntime h;
  // The code page has to be set before the read, since it decides which bytes count as letters
  // with a capital.
  h.con().screen.setTextCodePage(*CodePage::load(1251));
  // 0xE8 becomes 0xC8 and 0xB8 becomes 0xA8. The expected literal is split because a hex escape
  // takes in all hex digits that follow, and the A would be read as part of it.
  EXPECT_EQ(readOne(h, Value::chr("    "), "@!", {0xE8, 0xB8, 'a', key::Enter}).str(),
            "\xC8\xA8"
            "A ");
  // The same letter through the template character instead of the function; one character fills
  // the field, so no Enter is needed.
  EXPECT_EQ(readOne(h, Value::chr(" "), "!", {0xE8}).str(), "\xC8");
  h.con().screen.setTextCodePage(CodePage::cp437());
  // Back on code page 437, byte 0x82 (é) must come out unchanged although "@!" is in force.
  EXPECT_EQ(readOne(h, Value::chr("  "), "@!", {0x82, key::Enter}).str(), "\x82 ");
}

// In a UTF-8 run a character of several bytes is one character to the
// editing keys: moved over, deleted and over-typed whole, and never left cut
// in two at the field's end (the value would not be UTF-8 any more).
TEST(GetRead, Utf8CharactersAreEditedWhole) {
  // Keys before a typed text, the text's bytes (a key each, as the
  // keyboard hands them over), keys after it.
  auto keys = [](std::initializer_list<int> head, std::string_view s, std::initializer_list<int> tail) {
    std::vector<int> k(head);
    // Without the cast a byte such as 0xD0 would become a negative key number where char is
    // signed.
    for (const char c : s) k.push_back(static_cast<unsigned char>(c));
    k.insert(k.end(), tail);
    return k;
  };
  // Each Cyrillic letter takes two bytes, so ivan is eight bytes long and ya two.
  const std::string ivan = "\u0418\u0412\u0410\u041D", ya = "\u042F";  // ИВАН, Я
  // The width of a field is counted in bytes, which is why results are padded. X typed over the
  // two-byte В leaves one byte free, filled by a blank at the end. Inserting A before ИВ would
  // need five bytes where four fit, so В goes as a whole and its remaining byte turns blank. At
  // the end of "ab " one byte is left, too few for Я, and nothing changes.
  const TextCase cases[] = {
      {"backspace deletes the last character",
       ivan + "  ",
       "",
       {key::End, key::Backspace, key::Enter},
       "\u0418\u0412\u0410    "},
      {"del deletes the character at the cursor", ivan, "", {key::Del, key::Enter}, "\u0412\u0410\u041D  "},
      {"right steps over a character", ivan, "", {key::Right, 'X', key::Enter}, "\u0418X\u0410\u041D "},
      {"end and left land on characters", "\u0418\u0412", "", {key::End, key::Left, 'X', key::Enter}, "X\u0412 "},
      {"typed over ASCII, the character cut at the end drops", "abc", "", keys({}, ya, {key::Enter}), ya + "b"},
      {"inserted, the character pushed off the end drops whole",
       "\u0418\u0412",
       "",
       {key::Ins, 'A', key::Enter},
       "A\u0418 "},
      {"a character with no room left is refused whole", "ab ", "", keys({key::End}, ya, {key::Enter}), "ab "},
      {"filling the field ends the read after the whole character", "  ", "", keys({}, ya, {}), ya},
  };
  for (const TextCase& c : cases) {
    HeadlessRuntime h;
    h.con().screen.setTextCodePage(*CodePage::load(kUtf8CodePage));
    Value v = readOne(h, Value::chr(c.initial), c.picture, c.keys);
    EXPECT_EQ(v.str(), c.expected) << c.name;
  }
  // Four bytes take four cells as "abcd" and three as "Яab": the fourth
  // cell shows no "d" of before, while edited nor once left.
  HeadlessRuntime h;
  h.con().screen.setTextCodePage(*CodePage::load(kUtf8CodePage));
  std::string seen;
  // The procedure runs from inside the read, so it sees the field as it stands during editing.
  h.con().keyboard.registerProcedure("LOOK", [&] { seen = h.text(5, 10, 4); });
  h.con().keyboard.hotKeys().set(key::F2, "LOOK");
  // Я inserted before abcd would need six bytes; c and d drop out, and the four bytes left fill
  // three cells.
  EXPECT_EQ(readOne(h, Value::chr("abcd"), "", keys({key::Ins}, ya, {key::F2, key::Enter})).str(), ya + "ab");
  EXPECT_EQ(seen, "?ab ");  // Я's cell holds "?" as its byte, the character beside it
  EXPECT_EQ(h.text(5, 10, 4), "?ab ");
}

// Both reads share one runtime on purpose: the second starts with the insert mode that the first
// left on. In the first, X pushes the trailing blank out of the four-character field.
TEST(GetRead, InsertModeIsTheConsoles) {
  HeadlessRuntime h;
  Value v = readOne(h, Value::chr("abc "), "", {key::Ins, 'X', key::Enter});
  EXPECT_EQ(v.str(), "Xabc");
  EXPECT_TRUE(h.con().keyboard.insertMode());  // stays on for the memo editor and later reads
  // X is inserted and gives "Xabc"; after Ins, Y overwrites the a.
  Value w = readOne(h, Value::chr("abc "), "", {'X', key::Ins, 'Y', key::Enter});
  EXPECT_EQ(w.str(), "XYbc");  // insert mode was already on; Ins turned it off after X
  EXPECT_FALSE(h.con().keyboard.insertMode());
}

// The value is ten characters long but the picture shows five of them at a time, so the text has
// to scroll under the cursor while the variable keeps its full length.
TEST(GetRead, ScrollingFieldShowsNColumns) {
  HeadlessRuntime h;
  Value v = Value::chr(std::string(10, ' '));
  std::string seen;
  // Starts at a column that cannot occur, so the test fails if the procedure is not run.
  int cursorCol = -1;
  h.con().keyboard.registerProcedure("LOOK", [&] {
    seen = h.text(5, 10, 6);
    cursorCol = h.con().screen.col();
  });
  h.con().keyboard.hotKeys().set(key::F2, "LOOK");
  for (int k : text("abcdefg", {key::F2, key::Enter})) h.term.feed(k);
  std::vector<GetField> fields{{5, 10, &v, "@S5", {}, "V"}};
  readGets(h.rt, fields);
  EXPECT_EQ(seen, "defg  ");  // five columns of the field, then the screen beyond it
  // After seven letters the cursor is at offset 7 of the value. The window then covers offsets 3
  // to 7, which puts the cursor in its last column, 10 + 4 = 14.
  EXPECT_EQ(cursorCol, 14);
  EXPECT_EQ(v.str(), "abcdefg   ");
  EXPECT_EQ(h.text(5, 10, 6), "abcde ");  // shown from its start when left
}

// Checks a number twice, as the stored value and as the text on the screen, since a right value
// may still be shown in the wrong shape.
struct NumCase {
  const char* name;
  Value initial;
  std::string picture;
  std::vector<int> keys;
  double expected;
  std::string shownAfter;  // the field as it is shown after the read
};

TEST(GetRead, Numbers) {
  // The first digit typed clears the old number, but an editing key before it switches that off:
  // End, Backspace and 7 turn "  0" into "  7". In "1.25" under 9999.99 the point jumps to the
  // decimals, and the 5 fills the last place and ends the read without Enter. Without a picture
  // the width counts the places before the point, so width 10 with one decimal is shown in 10 + 1
  // + 1 = 12 columns.
  const NumCase cases[] = {
      {"typed digits replace the value", Value::integer(0), "9999999999.99", text("25000", {key::Enter}), 25000,
       "     25000.00"},
      {"point jumps to the decimals", Value::integer(0), "9999999999.99", text("12.5", {key::Enter}), 12.5,
       "        12.50"},
      {"minus sign", Value::integer(0), "9999999999.99", text("-3.5", {key::Enter}), -3.5, "        -3.50"},
      {"filling the last decimal leaves", Value::integer(0), "9999.99", text("1.25"), 1.25, "   1.25"},
      {"999 typed full leaves the field", Value::integer(1), "999", text("100"), 100, "100"},
      {"9999 short entry", Value::integer(1), "9999", text("15", {key::Enter}), 15, "  15"},
      {"no picture takes the STR() shape", Value::integer(7), "", text("42", {key::Enter}), 42, "        42"},
      {"unchanged keeps the value", Value::num(2.5, 10, 1), "", {key::Enter}, 2.5, "         2.5"},
      {"backspace edits without clearing",
       Value::integer(0),
       "999",
       {key::End, key::Backspace, '7', key::Enter},
       7,
       "  7"},
  };
  for (const NumCase& c : cases) {
    HeadlessRuntime h;
    Value v = readOne(h, c.initial, c.picture, c.keys);
    // Stops here if the read changed the type, before the value is used as a number.
    ASSERT_TRUE(v.isNum()) << c.name;
    EXPECT_DOUBLE_EQ(v.num(), c.expected) << c.name;
    EXPECT_EQ(h.text(5, 10, static_cast<int>(c.shownAfter.size())), c.shownAfter) << c.name;
  }
  HeadlessRuntime h;
  // An integer goes in, and the value that comes back has the shape of the picture: ten places
  // before the point and two after.
  Value v = readOne(h, Value::integer(0), "9999999999.99", text("25000", {key::Enter}));
  EXPECT_EQ(v.width(), 10);
  EXPECT_EQ(v.dec(), 2);
}

// Inserting and deleting move characters only within their run of input
// positions: the digits of a number never cross its decimal point, those of
// a date never cross a slash.
TEST(GetRead, EditsStayBetweenTheLiterals) {
  // The cases compare what is on the screen in mid-edit, not the value, because several of these
  // states are not finished entries. Right passes over literals: three times from the first digit
  // of 12/31/89 lands on the 1 of 31, and Del there leaves "3 ". Inserting 9 after the 1 of 125.75
  // pushes the 5 out at the point and gives 192.75. Under @R the cursor starts on the first digit,
  // not on the parenthesis.
  const struct {
    const char* name;
    Value initial;
    std::string picture;
    bool insert;
    std::vector<int> keys;
    std::string shownWhileEditing;
  } cases[] = {
      {"del in the integer part", Value::num(125.75, 3, 2), "999.99", false, {key::Home, key::Del}, "25 .75"},
      {"backspace in the integer part",
       Value::num(125.75, 3, 2),
       "999.99",
       false,
       {key::Right, key::Right, key::Backspace},
       "15 .75"},
      {"insert in the integer part", Value::num(125.75, 3, 2), "999.99", true, {key::Right, '9'}, "192.75"},
      {"insert in a date", Value::date(julianDay(1989, 12, 31)), "", true, {key::Home, '0'}, "01/31/89"},
      {"del in a date",
       Value::date(julianDay(1989, 12, 31)),
       "",
       false,
       {key::Right, key::Right, key::Right, key::Del},
       "12/3 /89"},
      {"del before a literal of @R",
       Value::chr("5551234567"),
       "@R (999) 999-9999",
       false,
       {key::Del},
       "(55 ) 123-4567"},
  };
  for (const auto& c : cases) {
    HeadlessRuntime h;
    // Set directly instead of by an Ins key, so that the script holds just the keys under test.
    h.con().keyboard.setInsertMode(c.insert);
    std::string seen;
    h.con().keyboard.registerProcedure("LOOK",
                                       [&] { seen = h.text(5, 10, static_cast<int>(c.shownWhileEditing.size())); });
    h.con().keyboard.hotKeys().set(key::F9, "LOOK");
    std::vector<int> keys = c.keys;
    // F9 takes the picture of the field, then Esc ends the read; Enter would be refused on a
    // half-deleted date such as 12/3 /89.
    keys.push_back(key::F9);
    keys.push_back(key::Esc);
    readOne(h, c.initial, c.picture, keys);
    EXPECT_EQ(seen, c.shownWhileEditing) << c.name;
  }
}

// A hot-key procedure that leaves the variable alone leaves the buffer as
// typed: a number or a date half entered goes on where it was.
TEST(GetRead, HotKeyLeavingTheVariableKeepsTheBuffer) {
  HeadlessRuntime h;
  h.con().keyboard.registerProcedure("NOTHING", [] {});
  h.con().keyboard.hotKeys().set(key::F3, "NOTHING");
  // The 5 before the hot key and the 0 after it must join to 50. If the field were loaded again on
  // return, the number would be laid out anew and the next digit could replace it.
  Value n = readOne(h, Value::num(0, 10, 2), "9999999999.99", {'5', key::F3, '0', key::Enter});
  EXPECT_DOUBLE_EQ(n.num(), 50);
  // After two digits there is no complete date to reload from, so the month must survive in the
  // buffer. The last of the six digits fills the field and ends the read.
  Value d = readOne(h, Value::date(0), "", {'1', '2', key::F3, '3', '1', '8', '9'});
  EXPECT_EQ(d.day(), julianDay(1989, 12, 31));
}

TEST(GetRead, Dates) {
  HeadlessRuntime h;
  // Digits alone are enough: the cursor passes the slashes by itself, and the sixth digit ends the
  // read.
  Value d = readOne(h, Value::date(0), "", text("123189"));
  ASSERT_TRUE(d.isDate());
  EXPECT_EQ(d.day(), julianDay(1989, 12, 31));
  EXPECT_EQ(h.text(5, 10, 8), "12/31/89");
}

TEST(GetRead, BadDateStaysInTheField) {
  HeadlessRuntime h;
  std::string message;
  h.con().keyboard.registerProcedure("LOOK", [&] { message = h.text(0, 60, 12); });
  h.con().keyboard.hotKeys().set(key::F2, "LOOK");
  Value v = Value::date(0);
  for (int k : text("023089")) h.term.feed(k);  // Feb 30th: refused, cursor back at the start
  // Queued right after the sixth digit, so LOOK runs while the refusal is showing.
  h.term.feed(key::F2);
  // Six digits replace the whole bad date, which works only because the cursor went back to the
  // first position.
  for (int k : text("022889")) h.term.feed(k);
  std::vector<GetField> fields{{5, 10, &v, "", {}, "D"}};
  readGets(h.rt, fields);
  // Hot keys run inside the wait, while the message is still up.
  EXPECT_EQ(message, "Invalid Date");
  // The message area is blank again once the read is over.
  EXPECT_EQ(h.text(0, 60, 12), "            ");
  EXPECT_EQ(v.day(), julianDay(1989, 2, 28));
}

TEST(GetRead, BadDateThenEscKeepsTheDate) {
  HeadlessRuntime h;
  Value v = Value::date(julianDay(1990, 1, 1));
  std::vector<GetField> fields{{5, 10, &v, "", {}, "D"}};
  // Month 13 cannot be a date, so the Enter that follows is refused and the read goes on until
  // Esc.
  for (int k : text("13")) h.term.feed(k);
  h.term.feed(key::Enter);
  h.term.feed(key::Esc);
  readGets(h.rt, fields);
  EXPECT_EQ(v.day(), julianDay(1990, 1, 1));  // Esc: unchanged
  // Shows that Esc ended the read; had Enter been accepted, it would be the last key.
  EXPECT_EQ(h.con().keyboard.lastKey(), key::Esc);
  EXPECT_EQ(h.text(0, 60, 12), "            ");  // cleared by the next key
}

TEST(GetRead, Logicals) {
  HeadlessRuntime h;
  // The x is refused without moving the cursor, then y counts as true and fills the one-column
  // field.
  Value v = readOne(h, Value::logic(false), "", text("xy"));
  ASSERT_TRUE(v.isLogic());
  EXPECT_TRUE(v.logic());
  HeadlessRuntime h2;
  Value w = readOne(h2, Value::logic(true), "Y", text("n"));
  EXPECT_FALSE(w.logic());
  // Picture Y shows a logical as Y or N, where no picture would give T or F.
  EXPECT_EQ(h2.text(5, 10, 1), "N");
}

TEST(GetRead, EscUndoesTheCurrentFieldOnly) {
  HeadlessRuntime h;
  Value a = Value::chr("aaa"), b = Value::chr("bbb");
  std::vector<GetField> fields{{5, 10, &a, "", {}, "A"}, {6, 10, &b, "", {}, "B"}};
  // Enter stores the first field before the second is entered. Two characters do not fill the
  // second, so the read is still inside it when Esc comes.
  h.keys({'x', key::Enter, 'y', 'y', key::Esc});
  readGets(h.rt, fields);
  EXPECT_EQ(a.str(), "xaa");
  EXPECT_EQ(b.str(), "bbb");
  EXPECT_EQ(h.con().keyboard.lastKey(), key::Esc);
  // The screen has to go back to the old text too, not just the variable.
  EXPECT_EQ(h.text(6, 10, 3), "bbb");
}

TEST(GetRead, EscIgnoredWithEscapeOff) {
  HeadlessRuntime h;
  h.con().settings.set(Setting::Escape, false);
  // The x lands on the first position, so the ignored Esc neither ended the read nor moved the
  // cursor.
  Value v = readOne(h, Value::chr("ab"), "", {key::Esc, 'x', key::Enter});
  EXPECT_EQ(v.str(), "xb");
}

TEST(GetRead, EndingKeysKeepValues) {
  // Each of these keys is pressed in the first of two fields and ends the whole read from there,
  // storing the character just typed. The caller can tell them apart by lastKey.
  for (int end : {key::CtrlW, key::PgUp, key::PgDn}) {
    HeadlessRuntime h;
    Value a = Value::chr("aaa"), b = Value::chr("bbb");
    std::vector<GetField> fields{{5, 10, &a, "", {}, "A"}, {6, 10, &b, "", {}, "B"}};
    h.keys({'x', end});
    readGets(h.rt, fields);
    EXPECT_EQ(a.str(), "xaa") << end;
    EXPECT_EQ(h.con().keyboard.lastKey(), end);
  }
}

// Each case types digits into three fields; the digits' places in the result show where the cursor
// was at the time.
struct NavCase {
  const char* name;
  bool readExit;
  bool confirm;
  std::vector<int> keys;
  std::string expected;  // the three fields' first characters afterwards
};

TEST(GetRead, MovingBetweenFields) {
  // The fields are two characters wide, so one digit does not fill them and the cursor moves by
  // the keys under test; where a second character is typed, filling is the point. In the second
  // case Down and Tab reach the third field for the 3, Up goes back for the 2 and Shift-Tab for
  // the 1. With CONFIRM ON the q after a full field must not spill into the next one, which gets
  // its 2 after Enter.
  const NavCase cases[] = {
      {"enter moves on, enter on the last ends",
       false,
       false,
       {'1', key::Enter, '2', key::Enter, '3', key::Enter},
       "123"},
      {"down and tab move on, up and shift-tab back",
       false,
       false,
       {key::Down, key::Tab, '3', key::Up, '2', key::ShiftTab, '1', key::CtrlW},
       "123"},
      {"up on the first stays without READEXIT", false, false, {key::Up, '1', key::CtrlW}, "1bc"},
      {"up on the first ends with READEXIT", true, false, {key::Up}, "abc"},
      {"down on the last stays without READEXIT",
       false,
       false,
       {key::Down, key::Down, key::Down, '3', key::CtrlW},
       "ab3"},
      {"down on the last ends with READEXIT", true, false, {key::Down, key::Down, key::Down}, "abc"},
      {"ctrl-home goes to the first", false, false, {key::Down, key::Down, key::CtrlHome, '1', key::CtrlW}, "1bc"},
      {"filling a field moves on (CONFIRM OFF)", false, false, {'1', 'x', '2', 'y', '3', 'z'}, "123"},
      {"CONFIRM ON waits for Enter", false, true, {'1', 'x', 'q', key::Enter, '2', key::CtrlW}, "12c"},
  };
  for (const NavCase& c : cases) {
    HeadlessRuntime h;
    h.con().settings.setReadExit(c.readExit);
    h.con().settings.set(Setting::Confirm, c.confirm);
    Value a = Value::chr("a_"), b = Value::chr("b_"), d = Value::chr("c_");
    std::vector<GetField> fields{{5, 10, &a, "", {}, "A"}, {6, 10, &b, "", {}, "B"}, {7, 10, &d, "", {}, "C"}};
    for (int k : c.keys) h.term.feed(k);
    readGets(h.rt, fields);
    // Where a case expects the read to end by itself, a read that ended one key early would show
    // up here.
    EXPECT_EQ(h.term.pending(), 0u) << c.name;
    std::string got{a.str()[0], b.str()[0], d.str()[0]};
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(GetRead, ValidKeepsTheCursorInTheField) {
  HeadlessRuntime h;
  Value v = Value::chr(" ");
  int calls = 0;
  // Counts its calls, so the test can tell when VALID is asked and not just what it answers. The
  // comparison is exact, and without a "!" picture a small t stays small and fails.
  auto tf = [&](const Value& x) {
    ++calls;
    return x.str() == "T" || x.str() == "F";
  };
  std::vector<GetField> fields{{5, 10, &v, "", tf, "V"}};
  h.keys({'x', 't', key::Enter, 'T'});  // refused, refused (small t), refused, then accepted
  readGets(h.rt, fields);
  EXPECT_EQ(v.str(), "T");
  // Filling the one-column field is an attempt to leave it, just as Enter is, so each of the four
  // keys asks VALID once.
  EXPECT_EQ(calls, 4);

  HeadlessRuntime e;
  Value w = Value::chr(" ");
  // Both reads use the same counter through tf.
  calls = 0;
  std::vector<GetField> f2{{5, 10, &w, "", tf, "W"}};
  e.keys({'x', key::Esc});  // Esc leaves without VALID and without the change
  readGets(e.rt, f2);
  EXPECT_EQ(w.str(), " ");
  // The one call comes from x filling the field; Esc adds none.
  EXPECT_EQ(calls, 1);
}

TEST(GetRead, ValidAsExpressionText) {
  HeadlessRuntime h;
  // The field edits the variable in the store through this reference, and the VALID expression
  // reads the same variable by name.
  Value& answer = h.rt.vars.assign("ANSWER", Value::chr("Y"));
  std::vector<GetField> fields{{5, 10, &answer, "!", validFromExpression(h.rt, "m->answer $ 'YN'"), "ANSWER"}};
  // The q becomes Q, which is not in 'YN', so the field stays; n becomes N and passes. The typed
  // character must be in the variable before the check, or the old Y would let Q through.
  h.keys({'q', 'n'});
  readGets(h.rt, fields);
  EXPECT_EQ(h.rt.vars.find("ANSWER")->str(), "N");
}

// A hot key in mid-edit passes data both ways: the typed text is put into the variable before the
// procedure runs, and a value the procedure changed is loaded back into the field.
TEST(GetRead, HotKeysSeeTheBufferAndReloadIt) {
  HeadlessRuntime h;
  Value v = Value::chr("abcd");
  std::string seenByProc;
  bool highlighted = false;
  h.con().keyboard.registerProcedure("SWAP", [&] {
    seenByProc = v.str();
    highlighted = h.attrs(5, 10, 4, kEnh);
    v = Value::chr("wxyz");
  });
  h.con().keyboard.hotKeys().set(key::F2, "SWAP");
  std::string shownAfter;
  h.con().keyboard.registerProcedure("LOOK", [&] { shownAfter = h.text(5, 10, 4); });
  h.con().keyboard.hotKeys().set(key::F9, "LOOK");
  // X moves the cursor to the second column. After the swap Right takes it to the third, where Q
  // replaces the y of wxyz.
  h.keys({'X', key::F2, key::F9, key::Right, 'Q', key::Enter});
  std::vector<GetField> fields{{5, 10, &v, "", {}, "V"}};
  readGets(h.rt, fields);
  EXPECT_EQ(seenByProc, "Xbcd");
  EXPECT_TRUE(highlighted);
  EXPECT_EQ(shownAfter, "wxyz");  // shown as soon as the procedure returns
  EXPECT_EQ(v.str(), "wxQz");     // reloaded, cursor kept at its column
  EXPECT_TRUE(h.attrs(5, 10, 4, kStd));
}

TEST(GetRead, HotKeyStuffedKeysAreTyped) {
  HeadlessRuntime h;
  Value v = Value::chr("     ");
  // The stuffed characters go through the read as if typed, although the terminal itself delivers
  // no more than F3.
  h.con().keyboard.registerProcedure("PICK", [&] { h.con().keyboard.stuff("Boston"); });
  h.con().keyboard.hotKeys().set(key::F3, "PICK");
  h.keys({key::F3});
  std::vector<GetField> fields{{5, 10, &v, "", {}, "V"}};
  readGets(h.rt, fields);  // "Bosto" fills the field and ends the read; "n" stays queued
  EXPECT_EQ(v.str(), "Bosto");
  EXPECT_EQ(h.con().keyboard.nextKey(), 'n');
}

struct SayCase {
  Value v;
  std::string picture;
  std::string expected;
};

TEST(GetRead, FormatForGet) {
  // A number is rounded to the decimals of its picture, 1.5 under 9999 giving 2, and one too large
  // for it, 15000, fills the field with asterisks. The comma takes a column of its own but is left
  // out below a thousand places' need, so 1500 under 99,999 is six wide. Text is cut or padded to
  // the template, and an empty date keeps its slashes.
  const SayCase cases[] = {
      {Value::chr("abc"), "@!", "ABC"},
      {Value::chr("Hallo   "), "!!!!!", "HALLO"},
      {Value::chr("abc"), "@R !!!!", "ABC "},
      {Value::chr("abcdefgh"), "@S3", "abc"},
      {Value::integer(15), "9999", "  15"},
      {Value::num(1.5, 10, 1), "9999", "   2"},
      {Value::integer(-15), "9999", " -15"},
      {Value::integer(15000), "9999", "****"},
      {Value::integer(1500), "99,999", " 1,500"},
      {Value::integer(25000), "9999999999.99", "     25000.00"},
      {Value::num(-3.5, 10, 1), "9999999999.99", "        -3.50"},
      {Value::integer(25000), "", "     25000"},
      {Value::date(julianDay(1989, 12, 31)), "", "12/31/89"},
      {Value::date(0), "", "  /  /  "},
      {Value::logic(true), "", "T"},
      {Value::logic(false), "Y", "N"},
  };
  for (const SayCase& c : cases) EXPECT_EQ(formatForGet(c.v, c.picture), c.expected) << c.picture;
  // The third argument asks for the year in four digits.
  EXPECT_EQ(formatForGet(Value::date(julianDay(2001, 2, 3)), "", true), "02/03/2001");
}

TEST(GetRead, FieldsShownWhileEdited) {
  HeadlessRuntime h;
  Value a = Value::chr("aa"), b = Value::integer(5);
  std::vector<GetField> fields{{5, 10, &a, "", {}, "A"}, {6, 10, &b, "999", {}, "B"}};
  // Both start false, so the test fails if the hot key does not run the procedure.
  bool firstHigh = false, secondStd = false;
  h.con().keyboard.registerProcedure("LOOK", [&] {
    firstHigh = h.attrs(5, 10, 2, kEnh);
    // The second field must already be drawn, in its picture and at rest, before the cursor has
    // been there.
    secondStd = h.attrs(6, 10, 3, kStd) && h.text(6, 10, 3) == "  5";
  });
  h.con().keyboard.hotKeys().set(key::F2, "LOOK");
  // Ctrl-W ends the read from the first field, so the second is not entered at all.
  h.keys({key::F2, key::CtrlW});
  readGets(h.rt, fields);
  EXPECT_TRUE(firstHigh);
  EXPECT_TRUE(secondStd);
}

}  // namespace
}  // namespace qd
