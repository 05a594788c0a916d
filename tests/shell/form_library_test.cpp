// The form library roads: create a form with a field placeholder and the
// date, select one of several, edit the current one, cancel, take a shell
// from another form or from a text file.
#include <algorithm>

#include "shell/shell_fixture.h"
#include "support/required_tool.h"

namespace qd::shelltest {
namespace {

using key::Down;
using key::Enter;
using key::Esc;
using key::F10;
using key::F2;
using key::F3;

struct StoredForm {
  std::string description;  // trailing blanks removed
  std::string text;
};

std::vector<StoredForm> storedForms() {
  std::vector<StoredForm> out;
  auto t = Table::open("FORM.DBF", OpenMode::ReadOnly);
  for (std::uint32_t r = 1; r <= t->recCount(); ++r) {
    t->goTo(r);
    std::string d = t->value(0).str();
    d.erase(d.find_last_not_of(' ') + 1);
    out.push_back({d, t->value(1).str()});
  }
  return out;
}

// What an independent dBASE reader finds in FORM.DBF: "description|text"
// per record, the memo's line ends shown as "/".
std::string readWithDbfread() {
  FILE* p = ::popen(
      "PYTHONIOENCODING=utf-8 /usr/bin/python3 -c \"import dbfread\n"
      "for r in dbfread.DBF('FORM.DBF', encoding='cp437'):\n"
      "  print(r['DESCRIPT'] + '|' + r['MEMO_ORIG'].replace('\\r\\n', '/'))\" 2>&1",
      "r");
  if (!p) return "popen failed";
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

class FormLibraryTest : public ShellScenario {
 protected:
  std::string currentFormShownAt(std::size_t key) {
    std::string s = seen(key, 21, 19, 50);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
};

TEST_F(FormLibraryTest, CreateAFormWithFieldPlaceholdersAndTheDate) {
  keys({'C'});
  typeText("thank you");
  keys({Enter, Enter, Enter});  // the description; no shell form; no text file
  typeText("Dear ");
  keys({F2, Enter, 'N'});  // NAME, not in proper format
  typeText(" ");
  keys({F2, Enter, Esc});  // NAME again; Esc keeps the proper format
  typeText(",");
  keys({Enter});
  typeText("Date: ");
  keys({F3, F10, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);

  const auto forms = storedForms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].description, "THANK YOU");
  EXPECT_EQ(forms[0].text,
            "Dear \xAENAME\xAF \xAE\xDDNAME\xAF,\r\nDate: \xAE"
            "DTOC(date())\xAF");
  EXPECT_EQ(currentFormShownAt(term.keysTaken() - 2), "THANK YOU");
  QD_REQUIRE_TOOL(fileThere("/usr/bin/python3"), "python3-dbfread");
  EXPECT_EQ(readWithDbfread(),
            "THANK YOU|Dear \u00abNAME\u00bb \u00ab\u258cNAME\u00bb,/Date: \u00abDTOC(date())\u00bb\n");
}

TEST_F(FormLibraryTest, TheFieldPickWindowAndTheConvertQuestion) {
  keys({'C', Enter, Enter, Enter, F2});
  keys({Down, Enter, 'X', 'Y'});  // the second field; X is refused
  keys({F10, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  // Keys: C Enter Enter Enter F2 | Down Enter | X Y | F10
  const std::size_t list = 5;  // the Down key is read in the list
  EXPECT_EQ(seen(list, 4, 46, 24), "Use \x19\x18 to point to field");
  EXPECT_EQ(seen(list, 5, 46, 22), "Press ENTER to accept ");
  EXPECT_EQ(seen(list, 6, 46, 23), "Press ESCAPE to abandon");
  EXPECT_EQ(term.screens()[list].ch(7, 45), 0xC3);
  EXPECT_EQ(term.screens()[list].ch(7, 75), 0xB4);
  EXPECT_EQ(seen(list, 8, 46, 4), "NAME");
  EXPECT_EQ(seen(list, 9, 46, 8), "ADDRESS2");
  const std::size_t question = 7;  // X is read at the question
  EXPECT_EQ(seen(question, 8, 47, 22), "Convert this field to ");
  EXPECT_EQ(seen(question, 9, 47, 16), "proper format ? ");
  EXPECT_EQ(seen(question, 9, 64, 1), "Y");
  EXPECT_EQ(seen(question, 10, 46, 8), std::string(8, ' ')) << "the list is cleared";
  EXPECT_EQ(seen(question + 1, 9, 64, 1), "X") << "X stays in the field, refused";

  const auto forms = storedForms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].text,
            "\xAE\xDD"
            "ADDRESS2\xAF");
  EXPECT_EQ(forms[0].description, "") << "Enter at the description keeps it blank";
}

TEST_F(FormLibraryTest, SelectOneOfThreeFormsAndEditIt) {
  makeForms({{"FIRST", "one"}, {"SECOND", "two"}, {"THIRD", "three"}});
  keys({'S', Down, Enter});  // the second form
  keys({'E', key::End});
  typeText("!");
  keys({F10});  // saved
  keys({'E'});
  typeText("?");
  keys({Esc, 'Y'});            // cancelled (after the question)
  keys({'S', Esc, 'Q', ' '});  // Esc: the last form becomes current
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  // Keys: S Down Enter | E End ! F10 | E ? Esc Y | S Esc | Q
  EXPECT_EQ(seen(1, 7, 11, 5), "FIRST");
  EXPECT_EQ(seen(1, 8, 11, 6), "SECOND");
  EXPECT_EQ(seen(1, 9, 11, 5), "THIRD");
  EXPECT_EQ(currentFormShownAt(3), "SECOND");
  EXPECT_EQ(seen(4, 1, 1, 3), "two") << "the editor opens on the form's text";
  EXPECT_EQ(currentFormShownAt(13), "THIRD");

  const auto forms = storedForms();
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[0].text, "one");
  EXPECT_EQ(forms[1].text, "two!");
  EXPECT_EQ(forms[2].text, "three");
}

TEST_F(FormLibraryTest, CancelledCreationStoresNothingAndKeepsTheCurrentForm) {
  makeForms({{"KEEP", "kept"}, {"OTHER", "other"}});
  const FileStamp before = stampOf("FORM.DBF");
  const FileStamp memoBefore = stampOf("FORM.DBT");
  keys({'S', Enter, 'C'});
  typeText("gone");
  keys({Enter, Esc, key::Down, Enter});  // Esc at the shell question: the forms list; OTHER
  typeText("more");
  keys({Esc, 'Y', 'E'});             // cancel; then edit the current form
  const std::size_t editorEsc = 18;  // S Enter C g o n e Enter Esc Down Enter m o r e Esc Y E | Esc
  keys({Esc, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_TRUE(stampOf("FORM.DBF") == before);
  EXPECT_TRUE(stampOf("FORM.DBT") == memoBefore);
  EXPECT_EQ(currentFormShownAt(term.keysTaken() - 2), "KEEP");
  EXPECT_EQ(seen(editorEsc, 1, 1, 5), "kept ") << "Edit current form works on KEEP again";
}

TEST_F(FormLibraryTest, ShellFromAnotherFormStartsWithItsText) {
  makeForms({{"BASE", "Hello \xAENAME\xAF"}});
  keys({'C'});
  typeText("copy");
  keys({Enter, 'Y', Enter, F10, 'Q', ' '});  // Yes: a shell; BASE; save unchanged
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const auto forms = storedForms();
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[1].description, "COPY");
  EXPECT_EQ(forms[1].text, "Hello \xAENAME\xAF");
}

TEST_F(FormLibraryTest, ImportATextFileThroughTheFilePickList) {
  std::ofstream("LONG.TXT") << std::string(6000, 'a');
  std::ofstream("SHORT.TXT") << "short";
  keys({'C'});
  typeText("imported");
  keys({Enter, Enter, 'Y'});  // no shell form; import a text file
  keys({Enter});              // a blank name: the pick list of *.*
  keys({'L', Enter});         // jump to LONG.TXT
  keys({F10, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const auto forms = storedForms();
  ASSERT_EQ(forms.size(), 1u);
  // Cut to its first 4000 characters (the editor adds its soft line breaks).
  EXPECT_EQ(std::count(forms[0].text.begin(), forms[0].text.end(), 'a'), 4000);
}

TEST_F(FormLibraryTest, ImportWithAPatternOffersOnlyMatchingFiles) {
  std::ofstream("NOTE.TXT") << "from a file";
  keys({'C', Enter, Enter, 'Y'});
  typeText("*.TXT");
  keys({Enter, Enter, F10, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const auto forms = storedForms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].text, "from a file");
}

TEST_F(FormLibraryTest, ImportStopsAtTheCtrlZThatEndsADosTextFile) {
  // The memo file ends a memo at a Ctrl-Z, so text after one would be shown
  // in the editor and silently lost once saved.
  std::ofstream("DOS.TXT", std::ios::binary) << "Dear sir,\r\nThanks.\r\n\x1A\x1A junk after the end";
  keys({'C', Enter, Enter, 'Y'});
  typeText("dos.txt");
  keys({Enter, ' ', F10, 'Q', ' '});  // a key for the message
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const auto forms = storedForms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].text, "Dear sir,\r\nThanks.\r\n");
  EXPECT_FALSE(term.sawText("junk"));
  EXPECT_TRUE(term.sawText("The import stopped at a Ctrl-Z (the end mark of a DOS text file)"));
  EXPECT_TRUE(term.sawText("after 20 characters; the 20 characters after it were left out."));
}

TEST_F(FormLibraryTest, ImportMakesLinuxAndOldMacLineEndsTheLibrarysCrLf) {
  std::ofstream("UNIX.TXT", std::ios::binary) << "Dear sir,\nThanks.\rYours,\r\nAnna\n";
  keys({'C', Enter, Enter, 'Y'});
  typeText("unix.txt");
  keys({Enter, F10, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const auto forms = storedForms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].text, "Dear sir,\r\nThanks.\r\nYours,\r\nAnna\r\n");
}

TEST_F(FormLibraryTest, EscAtTheDescriptionGivesUpTheNewForm) {
  typeText("c");
  typeText("half typed");
  keys({Esc, 'Q', ' '});  // back at the menu at once: no shell question, no editor
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_TRUE(storedForms().empty());
  EXPECT_FALSE(term.sawText("Use another form letter as a shell ?"));
}

TEST_F(FormLibraryTest, AFullWidthDescriptionWaitsForEnter) {
  // Fifty letters fill the field; the "x" typed after them stays in the
  // field (over its last place, the cursor staying there) instead of
  // answering the shell question, which the Enter after it reaches (No),
  // then No to the import, and the letter is typed and saved.
  keys({'C'});
  typeText(std::string(50, 'd') + "x");
  keys({Enter, Enter, Enter});
  typeText("Hello");
  keys({F10, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const auto forms = storedForms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].description, std::string(49, 'D') + "X");
  EXPECT_EQ(forms[0].text, "Hello");
}

TEST_F(FormLibraryTest, AUtf8TextFileIsImportedInCodePage437) {
  const struct {
    const char* what;
    std::string file;
    std::string form;
  } cases[] = {
      // é and ñ have CP437 glyphs; curly quotes, the dash and the euro sign get their substitutes.
      {"UTF-8",
       "Jos\xC3\xA9 Nu\xC3\xB1"
       "ez \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x93 5 \xE2\x82\xAC",
       "Jos\x82 Nu\xA4"
       "ez \"quoted\" - 5 EUR"},
      {"code page 437 already",
       "Jos\x82 Nu\xA4"
       "ez",
       "Jos\x82 Nu\xA4"
       "ez"},
      {"ASCII", "plain text", "plain text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("IN.TXT", std::ios::binary) << c.file;
    RecordingTerminal t;
    test::feedAll(t, {'C', Enter, Enter, 'Y'});
    t.feedText("in.txt");
    test::feedAll(t, {Enter, F10, 'Q', ' '});
    Runtime rt(t, printerPath);
    ASSERT_EQ(runQuilldoc(rt, {"CUSTOMER"}), 0);
    EXPECT_EQ(storedForms().back().text, c.form);
  }
}

}  // namespace
}  // namespace qd::shelltest
