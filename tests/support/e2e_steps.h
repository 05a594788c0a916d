// Steps the end-to-end tests take in the real program through tmux: one copy
// for every e2e test (readFile comes with them, for checking results).
#pragma once

#include <string>

#include "support/file_bytes.h"
#include "support/tmux_driver.h"

namespace qd::test {

// From the main menu: Create new Form with `description`, no shell form, no
// text file; returns once the editor is open.
inline void openNewForm(TmuxSession& s, const std::string& description) {
  s.key("c");
  ASSERT_TRUE(s.waitForText("Enter a description for the form letter"));
  s.type(description);
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("Use another form letter as a shell ?"));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("Import a text file as a shell ?"));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("F1:HELP"));
}

// From the main menu: Select form, the form `description`, chosen.
inline void selectForm(TmuxSession& s, const std::string& description) {
  s.key("s");
  ASSERT_TRUE(s.waitForText(description));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->" + description));
}

// From the main menu: the query builder's first field = `typed` (shown at
// the prompt as `shown`, accepted as `condition`), counted, the count's
// window showing `matches` (and `counted`, unless empty); returns at the
// builder's exit panel ("Modify Query").
inline void countFirstFieldEqualTo(TmuxSession& s, const std::string& typed, const std::string& shown,
                                   const std::string& condition, const std::string& counted,
                                   const std::string& matches) {
  s.key("b");
  ASSERT_TRUE(s.waitForText("[Online Query Builder]"));
  s.key("b");
  ASSERT_TRUE(s.waitForText("[Pick Field]"));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("[Pick Operation]"));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("VALUE TO COMPARE"));
  s.type(typed);
  EXPECT_TRUE(s.waitForText(shown));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("DONE"));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText(condition));
  s.key("c");
  ASSERT_TRUE(s.waitForText("Press a key"));
  if (!counted.empty()) {
    EXPECT_TRUE(s.waitForText(counted));
  }
  EXPECT_TRUE(s.waitForText(matches));
  s.key("Space");
  ASSERT_TRUE(s.waitForText("[Online Query Builder]"));
  s.key("q");
  ASSERT_TRUE(s.waitForText("Modify Query"));
}

// Quits from the main menu through the panel; the program ends well and
// gives the terminal back.
inline void quitFromMenu(TmuxSession& s) {
  s.key("q");
  ASSERT_TRUE(s.waitForText("FORM.DBF and FORM.DBT"));
  s.key("Space");
  ASSERT_TRUE(s.waitForExit());
  EXPECT_EQ(s.exitStatus(), 0);
  EXPECT_EQ(s.format("#{alternate_on}"), "0") << "the terminal is given back";
}

}  // namespace qd::test
