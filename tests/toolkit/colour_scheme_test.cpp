// The colour scheme: INITCOL's defaults, COLORS.MEM written and read in the
// memory-file layout, the monochrome scheme, INITTES's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "support/toolkit_fixture.h"
#include "toolkit/windows.h"

namespace qd {
namespace {

// Checks what initcol and inittes leave in the public variables, the settings and the temporary
// directory. A test first prepares the starting state (no file, a hand-built file, a forced
// monochrome display or a variable already declared), makes the call, then reads the result back
// through charVar and readFile. memEntry builds the bytes of one stored variable, both to compare
// with a written file and to make a file for reading.
class ColourSchemeTest : public testing::ToolkitFixture {
 protected:
  void SetUp() override {
    ::unsetenv("NO_COLOR");  // the colour display is wanted unless a test forces monochrome
    // The base SetUp builds the Runtime, so the environment has to be settled before it.
    ToolkitFixture::SetUp();
  }
  // A missing file reads as an empty string, so one check for emptiness covers both cases.
  std::string readFile(const std::string& name) {
    std::ifstream in(dir() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A missing or non-character variable gives a text that equals no colour string, so the
  // comparison fails instead of following a null pointer.
  std::string charVar(const char* name) {
    const Value* v = rt().vars.find(name);
    return v && v->isChar() ? v->str() : std::string("<not C>");
  }
};

const std::map<std::string, std::string> kColourDefaults{
    {"C_HELPCOL", "N/W,W/N,,,N/W"},   {"C_NORMCOL", "W/B,GR+/R,,,W/N"},   {"C_NORMMENU", "W/B,N/R,,,W/N"},
    {"C_POPCOL", "N/BG,N/W,,,BG+/N"}, {"C_POPMENU", "N/BG,W+/N,,,BG+/N"}, {"C_SCROLCOL", "N/W,W/N,,,N/W"},
};

// One character variable as the memory file holds it.
std::string memEntry(const std::string& name, const std::string& value) {
  std::string h(32, '\0');
  h.replace(0, name.size(), name);
  h[11] = static_cast<char>(0xC3);
  // The stored length counts the closing NUL and is split low byte first. "N/W,W/N,,,N/W" has 13
  // characters, so bytes 16 and 17 hold 14 and 0 and the whole entry takes 32 + 14 = 46 bytes.
  const std::size_t len = value.size() + 1;
  h[16] = static_cast<char>(len & 0xFF);
  h[17] = static_cast<char>(len >> 8);
  return h + value + std::string(1, '\0');
}

TEST_F(ColourSchemeTest, ColourDisplayWithoutFileAssignsDefaultsAndWritesColorsMem) {
  ASSERT_TRUE(rt().screen.colorDisplay());
  initcol(rt());
  for (const auto& [name, value] : kColourDefaults) EXPECT_EQ(charVar(name.c_str()), value) << name;
  const Value* x = rt().vars.find("XPLODE");
  ASSERT_TRUE(x && x->isLogic());
  EXPECT_TRUE(x->logic());

  const std::string file = readFile("COLORS.MEM");
  ASSERT_FALSE(file.empty());
  // Walk the entries, each compared byte for byte; any order of the six.
  std::map<std::string, std::string> seen;
  std::size_t at = 0;
  // The single end byte is too short for a 32-byte header, so it stops the walk and is checked
  // after the loop.
  while (at + 32 <= file.size()) {
    const std::string name = file.substr(at, file.find('\0', at) - at);
    ASSERT_TRUE(kColourDefaults.count(name)) << name;
    const std::string entry = memEntry(name, kColourDefaults.at(name));
    ASSERT_EQ(file.substr(at, entry.size()), entry) << name;
    seen[name] = kColourDefaults.at(name);
    at += entry.size();
  }
  EXPECT_EQ(seen, kColourDefaults);
  ASSERT_EQ(at + 1, file.size());
  EXPECT_EQ(static_cast<unsigned char>(file[at]), 0x1A);
}

TEST_F(ColourSchemeTest, ColorsMemIsReadIntoTheVariablesIgnoringTheUnusedBytes) {
  std::string e1 = memEntry("C_NORMCOL", "GR+/B,W/R,,,W/N");
  std::string e2 = memEntry("C_POPCOL", "W/R,N/W,,,W/N");
  // These positions lie outside the name, the type byte at 11 and the length at 16 and 17, so the
  // values must still load.
  for (int i : {12, 13, 14, 15, 18, 25, 31}) e1[static_cast<std::size_t>(i)] = 'x';  // garbage
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // initcol looks for it. Its lower-case name also requires a search that ignores case.
  std::ofstream(dir() / "colors.mem", std::ios::binary) << e1 << e2 << '\x1A';
  initcol(rt());
  EXPECT_EQ(charVar("C_NORMCOL"), "GR+/B,W/R,,,W/N");
  EXPECT_EQ(charVar("C_POPCOL"), "W/R,N/W,,,W/N");
  // Declared, not in the file: still logical false.
  const Value* help = rt().vars.find("C_HELPCOL");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isLogic());
  EXPECT_FALSE(std::filesystem::exists(dir() / "COLORS.MEM"));  // nothing new written
}

TEST_F(ColourSchemeTest, MonochromeDisplayUsesItsDefaultsAndNoFile) {
  rt().screen.forceMonochrome(true);
  initcol(rt());
  EXPECT_EQ(charVar("C_NORMCOL"), "w/n,n/w,,,+w/n");
  EXPECT_EQ(charVar("C_NORMMENU"), "w/n,n/w");
  EXPECT_EQ(charVar("C_POPCOL"), "n/w,+w/n,,,w/n");
  EXPECT_EQ(charVar("C_POPMENU"), "n/w,w/n");
  for (const char* name : {"C_HELPCOL", "C_SCROLCOL"}) {
    const Value* v = rt().vars.find(name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_TRUE(v->isLogic() && !v->logic()) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir() / "COLORS.MEM"));
}

TEST_F(ColourSchemeTest, ASchemeSetByTheProgramIsLeftAlone) {
  rt().vars.declarePublic("C_NORMCOL") = Value::chr("W/B");
  initcol(rt());
  EXPECT_FALSE(rt().vars.exists("C_POPCOL"));
  EXPECT_FALSE(std::filesystem::exists(dir() / "COLORS.MEM"));
  EXPECT_TRUE(rt().vars.exists("XPLODE"));
}

TEST_F(ColourSchemeTest, InittesSetsTheToolkitsSettings) {
  // Every setting starts at the opposite of the value expected below, and XPLODE with the wrong
  // type, so a call that changed nothing would fail.
  rt().settings.set(Setting::Confirm, true);
  rt().settings.set(Setting::Bell, true);
  rt().settings.set(Setting::Wrap, false);
  rt().settings.set(Setting::Scoreboard, true);
  rt().vars.declarePublic("XPLODE") = Value::chr("not logical");
  EXPECT_TRUE(inittes(rt()));
  EXPECT_FALSE(rt().settings.on(Setting::Confirm));
  EXPECT_FALSE(rt().settings.on(Setting::Bell));
  EXPECT_TRUE(rt().settings.on(Setting::Wrap));
  EXPECT_FALSE(rt().settings.on(Setting::Scoreboard));
  EXPECT_EQ(rt().keyboard.typeahead(), 100);
  const Value* x = rt().vars.find("XPLODE");
  ASSERT_TRUE(x && x->isLogic());
  EXPECT_TRUE(x->logic());
  EXPECT_EQ(charVar("C_POPCOL"), "N/BG,N/W,,,BG+/N");
  EXPECT_TRUE(rt().keyboard.hasProcedure("CTRLW"));
}

}  // namespace
}  // namespace qd
