// The modal screens with real key sequences in tmux: a light-bar menu, an
// input field with "@!", and the memo editor left with Esc and Y at once
// (no escape-sequence delay) and with F10 through its hot key.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/table/work_areas.h"
#include "support/data_table_guard.h"
#include "support/required_tool.h"
#include "support/screen_script.h"
#include "support/tmux_driver.h"

namespace qd {
namespace {

using namespace std::chrono_literals;
using test::TmuxOptions;
using test::TmuxSession;

const std::string kBinary = QD_BINARY_DIR "/quilldoc";

class UiScreensE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qd-ui-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    test::createTable(dir_ + "/CUSTOMER.DBF", {test::charField("NAME", 20)}, {{Value::chr("ANNA ADAMS")}});
    dataTable_.emplace(dir_ + "/CUSTOMER.DBF");
  }
  void TearDown() override {
    if (dataTable_) {
      EXPECT_TRUE(dataTable_->unchanged());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TmuxOptions options() const {
    TmuxOptions o;
    o.cwd = dir_;
    o.env = {"QUILLDOC_PRINTER=" + dir_ + "/printer.out"};
    return o;
  }
  std::uint32_t forms() const {
    auto t = Table::open(dir_ + "/FORM.DBF", OpenMode::ReadOnly);
    return t->recCount();
  }
  std::string dir_;
  std::optional<test::DataTableGuard> dataTable_;
};

TEST_F(UiScreensE2E, MenuReadAndEditorWithRealKeys) {
  QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
  TmuxSession s({kBinary, "customer"}, options());
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));

  // The menu's letter key; the description field upper-cases what is typed
  // in either case (Caps Lock is on, so "Thank You" arrives as "tHANK yOU").
  s.key("c");
  ASSERT_TRUE(s.waitForText("Enter a description for the form letter"));
  s.type("Thank You");
  ASSERT_TRUE(s.waitForText("THANK YOU"));
  s.keys({"Enter", "Enter", "Enter"});
  ASSERT_TRUE(s.waitForText("F1:HELP"));

  // Esc on the changed text asks; Y leaves the editor at once and discards the text.
  s.type("Hello");
  ASSERT_TRUE(s.waitForText("Hello"));
  s.tmux({"send-keys", "-t", "qd", "Escape"});
  ASSERT_TRUE(s.waitForText("Abandon the changes to this letter ? (Y/N)", 700ms));
  s.key("y");
  EXPECT_TRUE(s.waitFor(
      [](const TmuxSession::Screen& scr) {
        for (const auto& row : scr)
          if (row.find("F1:HELP") != std::string::npos) return false;
        return true;
      },
      700ms, "the editor closed within 700 ms of Y"));
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  EXPECT_EQ(forms(), 0u);

  // Again, and F10 (Ctrl-W through its hot key) saves.
  s.key("c");
  ASSERT_TRUE(s.waitForText("Enter a description for the form letter"));
  s.type("second");
  s.keys({"Enter", "Enter", "Enter"});
  ASSERT_TRUE(s.waitForText("F1:HELP"));
  s.type("Kept");
  ASSERT_TRUE(s.waitForText("Kept"));
  s.key("F10");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->SECOND"));
  EXPECT_EQ(forms(), 1u);

  s.key("q");
  ASSERT_TRUE(s.waitForText("FORM.DBF and FORM.DBT"));
  s.key("Space");
  ASSERT_TRUE(s.waitForExit());
  EXPECT_EQ(s.exitStatus(), 0);
}

}  // namespace
}  // namespace qd
