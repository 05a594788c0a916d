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
