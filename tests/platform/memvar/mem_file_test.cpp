// .MEM files: the byte layout written, restore into existing variables, and
// damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/errors.h"
#include "platform/memvar/mem_file.h"
#include "platform/memvar/memvars.h"
#include "platform/value/dates.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

// Checks the .MEM format in both directions, through real files and through memfile::encode and
// decode on strings. MemFile gives each test a scratch folder with raw binary read and write, so
// that expected bytes can be compared, or damaged ones planted, without going through the code
// under test. header() builds the 32-byte record heads by hand for the same reason. Tests that
// save or restore go through MemVars, whose scopes decide where a restored variable ends up and
// how long it lives.
class MemFile : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ / name; }
  std::string read(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream f(path(name), std::ios::binary);
    f << bytes;
  }
  test::ScratchDir dir_;
};

// The zero fill ends the name and clears the unused bytes. Replacing n.size() bytes with as many
// keeps the length at 32; a name must stay under 11 characters to leave room for its NUL before
// the type at offset 11.
std::string header(const char* name, unsigned char type, unsigned char b16, unsigned char b17) {
  std::string h(32, '\0');
  std::string n(name);
  h.replace(0, n.size(), n);
  h[11] = static_cast<char>(type);
  h[16] = static_cast<char>(b16);
  h[17] = static_cast<char>(b17);
  return h;
}

TEST_F(MemFile, SaveWritesTheDbase3Layout) {
  MemVars vars;
  vars.declarePublic("C_NORMCOL") = Value::chr("W/B,GR+/R,,,W/N");
  vars.declarePublic("XPLODE") = Value::logic(true);  // not matched by C_*
  vars.save(path("COLORS.MEM"), "C_*");
  // The text is 15 characters and its stored length 16, as the NUL counts. That NUL is added as a
  // std::string of one, since appending a literal would stop at it.
  std::string want = header("C_NORMCOL", 0xC3, 16, 0) + "W/B,GR+/R,,,W/N" + std::string(1, '\0') + "\x1A";
  EXPECT_EQ(read("COLORS.MEM"), want);
}

// A number and a date take 8 bytes after their 32-byte header, a logical takes 1. So the headers
// start at 0, 40 and 80, the values at 32, 72 and 112, and the end mark is byte 113 of 114.
TEST_F(MemFile, NumbersDatesAndLogicals) {
  memfile::Entry n{"AMOUNT", Value::num(25000.5, 7, 2)};
  memfile::Entry d{"DUE", Value::date(julianDay(2000, 1, 1))};
  memfile::Entry l{"PAID", Value::logic(true)};
  std::string bytes = memfile::encode({n, d, l});
  ASSERT_EQ(bytes.size(), 32u + 8 + 32 + 8 + 32 + 1 + 1);
  EXPECT_EQ(static_cast<unsigned char>(bytes[11]), 0xCE);
  EXPECT_EQ(bytes[16], 10);  // width as STR() shows it
  EXPECT_EQ(bytes[17], 2);
  // The explicit length 8 is needed: without it the string would end at the first zero byte and be
  // empty.
  std::string half("\x00\x00\x00\x00\x20\x6A\xD8\x40", 8);  // 25000.5 little-endian
  EXPECT_EQ(bytes.substr(32, 8), half);
  EXPECT_EQ(static_cast<unsigned char>(bytes[40 + 11]), 0xC4);
  std::string day("\x00\x00\x00\x80\x2C\xB4\x42\x41", 8);  // 2451545.0
  EXPECT_EQ(bytes.substr(72, 8), day);
  EXPECT_EQ(static_cast<unsigned char>(bytes[80 + 11]), 0xCC);
  EXPECT_EQ(bytes[112], 1);
  EXPECT_EQ(bytes.back(), '\x1A');

  auto back = memfile::decode(bytes, "T.MEM");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].name, "AMOUNT");
  EXPECT_EQ(back[0].value.num(), 25000.5);
  // The file holds 10 for this number, yet decoding gives back the original width 7, so the
  // widening on encode is undone.
  EXPECT_EQ(back[0].value.width(), 7);
  EXPECT_EQ(back[0].value.dec(), 2);
  EXPECT_EQ(back[1].value.day(), 2451545);
  EXPECT_TRUE(back[2].value.logic());
}

TEST_F(MemFile, RestoreAssignsExistingAndCreatesOthers) {
  // The low byte at 16 and the high byte at 17 give the text length with its NUL: 4 for "W/B", 1
  // for an empty text.
  write("colors.mem", header("C_NORMCOL", 0xC3, 4, 0) + "W/B" + std::string(1, '\0') + header("C_POPCOL", 0x43, 4, 0) +
                          "N/W" + std::string(1, '\0') +  // no bit 7
                          header("c_new", 0xC3, 1, 0) + std::string(1, '\0') + "\x1A");
  MemVars vars;
  Value& normcol = vars.declarePublic("C_NORMCOL");
  vars.declarePublic("OTHER");
  {
    MemVars::Scope routine(vars);
    vars.restore(path("COLORS.MEM"), true);  // found whatever the case of its name
    // The reference taken before the restore sees the new text, so the value was assigned in place
    // and the public was not replaced or hidden.
    EXPECT_EQ(normcol.str(), "W/B");
    EXPECT_EQ(vars.find("C_POPCOL")->str(), "N/W");
    EXPECT_EQ(vars.find("C_NEW")->str(), "");
    EXPECT_TRUE(vars.exists("OTHER"));  // additive: nothing released
  }
  EXPECT_EQ(vars.find("C_NORMCOL")->str(), "W/B");
  EXPECT_FALSE(vars.exists("C_POPCOL"));  // was private to the routine
}

// KEEP is outside the C_* mask and so not in the file; its absence afterwards shows that the
// restore cleared the old variables.
TEST_F(MemFile, RestoreWithoutAdditiveReleasesEverythingFirst) {
  MemVars vars;
  vars.declarePublic("C_A") = Value::chr("x");
  vars.declarePublic("KEEP") = Value::integer(1);
  vars.save(path("V"), "C_*");  // default extension
  EXPECT_FALSE(read("V.mem").empty());
  // Finding V.mem from "v" needs both the added extension and a match that ignores case.
  vars.restore(path("v"), false);
  EXPECT_FALSE(vars.exists("KEEP"));
  EXPECT_EQ(vars.find("C_A")->str(), "x");
}

TEST_F(MemFile, SaveSkipsArraysAndKeepsTextsWithNuls) {
  MemVars vars;
  vars.assign("ARR", Value::array(2));
  // The length 3 keeps the embedded NUL. Reading it back whole means the text's end comes from the
  // stored length, not from the first NUL.
  vars.assign("S", Value::chr(std::string("a\0b", 3)));
  vars.save(path("A.MEM"));
  MemVars back;
  back.restore(path("A.MEM"), false);
  EXPECT_FALSE(back.exists("ARR"));
  EXPECT_EQ(back.find("S")->str(), std::string("a\0b", 3));
}

TEST_F(MemFile, MissingFileIsAnOpenError) {
  MemVars vars;
  try {
    vars.restore(path("NONE.MEM"), true);
    FAIL();
  } catch (const OpenError& e) {
    EXPECT_NE(e.osError(), 0);
    EXPECT_NE(e.detail().find("NONE.MEM"), std::string::npos);
  }
}

TEST_F(MemFile, DamagedFilesAreDatabaseErrorsAndChangeNothing) {
  // A valid record of 36 bytes that goes in front of each damaged one. It carries a new value for
  // C_A, so a restore that assigned while still decoding would be caught.
  std::string good = header("C_A", 0xC3, 4, 0) + "abc" + std::string(1, '\0');
  const std::string damaged[] = {
      good.substr(0, 20),                                         // header cut short
      good.substr(0, 34),                                         // text cut short
      header("N", 0xCE, 10, 0) + "1234",                          // number cut short
      header("", 0xC3, 1, 0) + std::string(1, '\0'),              // no name
      std::string(11, 'A') + header("X", 0xC3, 1, 0).substr(11),  // name not terminated
      header("Q", 0xD1, 1, 0) + "x",                              // unknown type
      header("C_A", 0xC3, 0xFF, 0xFF) + "short",                  // length past the end
  };
  for (const auto& bytes : damaged) {
    write("BAD.MEM", good + bytes);
    MemVars vars;
    vars.declarePublic("C_A") = Value::chr("old");
    try {
      vars.restore(path("BAD.MEM"), false);
      ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
      EXPECT_NE(e.description().find("BAD.MEM"), std::string::npos) << e.description();
    }
    // Neither the release that a non-additive restore does nor the good first record may take
    // effect: the whole file has to decode before any variable is touched.
    EXPECT_EQ(vars.find("C_A")->str(), "old");
  }
}

TEST_F(MemFile, MissingEndMarkAndOddNumbersAreTolerated) {
  // Eight 0xFF bytes are a NaN as an IEEE double. It is read as 0 for the number and as day 0 for
  // the date, and 200 decimals with width 0 raise no error.
  std::string nan(8, '\xFF');
  write("T.MEM", header("C_A", 0xC3, 2, 0) + "x" + std::string(1, '\0') + header("N", 0xCE, 0, 200) + nan +
                     header("D", 0xC4, 1, 0) + nan);
  MemVars vars;
  vars.restore(path("T.MEM"), false);
  EXPECT_EQ(vars.find("C_A")->str(), "x");
  EXPECT_EQ(vars.find("N")->num(), 0.0);
  EXPECT_EQ(vars.find("D")->day(), 0);
}

}  // namespace
}  // namespace qd
