// What an output file name would write over: dBASE tables and memo files
// recognised by their bytes whatever their names, entries that are not
// ordinary files, existing names in another case.
#include "platform/files/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/scratch_dir.h"

namespace qd {
namespace {

using test::ScratchDir;
namespace fs = std::filesystem;

// A dBASE III table with one character field and no records.
std::string tableBytes(unsigned char version = 0x03) {
  std::string h(32, '\0');
  h[0] = static_cast<char>(version);
  h[1] = 124, h[2] = 12, h[3] = 24;  // 2024-12-24
  h[8] = 65, h[10] = 11;             // header 32 + 32 + 1, record 1 + 10
  std::string field(32, '\0');
  field.replace(0, 4, "NAME");
  field[11] = 'C';
  field[16] = 10;
  return h + field + "\x0D\x1A";
}

// A memo file of `blocks` blocks: the next free block where the file ends.
std::string dbase3Memo(int blocks) {
  std::string m(static_cast<std::size_t>(blocks) * 512, '\0');
  m[0] = static_cast<char>(blocks);
  m[16] = 0x03;
  m.replace(512, 9, "a memo\x1A\x1A");
  return m;
}
std::string foxproMemo() {
  std::string m(512 + 64, '\0');
  m[3] = 9;  // next free block 9 of 64 bytes (big-endian)
  m[7] = 64;
  return m;
}

TEST(OutputFile, TellsTablesMemosAndTextApart) {
  ScratchDir d;
  d.put("CUSTOMER.DBF", tableBytes());
  d.put("ARCHIVE.OLD", tableBytes(0xF5));  // a FoxPro table under a name of its own
  d.put("CUSTOMER.DBT", dbase3Memo(2));
  d.put("notes.fpt", foxproMemo());  // no table beside it: by its header
  d.put("BLOCKS.BIN", dbase3Memo(3));
  d.put("LETTER.TXT", "Dear customer,\r\nthank you.\r\n");
  d.put("TABLIKE.TXT", std::string("\x03") + std::string(40, 'x'));  // a version byte, nothing else
  d.put("BIGTEXT.DBT", std::string(2048, 'x'));                      // a memo's name without a memo's header
  d.put("CUSTOMER.TXT", "beside the table, still text");
  fs::create_directory(d / "LETTERS");
  ASSERT_EQ(::mkfifo((d / "PIPE.PRN").c_str(), 0600), 0);

  const struct {
    const char* name;
    OutputTarget target;
    const char* onDisk;  // the name found
  } cases[] = {
      {"customer.dbf", OutputTarget::DbaseTable, "CUSTOMER.DBF"},
      {"archive.old", OutputTarget::DbaseTable, "ARCHIVE.OLD"},
      {"Customer.Dbt", OutputTarget::DbaseMemo, "CUSTOMER.DBT"},
      {"NOTES.FPT", OutputTarget::DbaseMemo, "notes.fpt"},
      {"blocks.bin", OutputTarget::DbaseMemo, "BLOCKS.BIN"},
      {"letter.txt", OutputTarget::Regular, "LETTER.TXT"},
      {"TABLIKE.TXT", OutputTarget::Regular, "TABLIKE.TXT"},
      {"BIGTEXT.DBT", OutputTarget::Regular, "BIGTEXT.DBT"},
      {"customer.txt", OutputTarget::Regular, "CUSTOMER.TXT"},
      {"letters", OutputTarget::NotRegular, "LETTERS"},
      {"pipe.prn", OutputTarget::NotRegular, "PIPE.PRN"},
      {"NEW.TXT", OutputTarget::New, "NEW.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OutputCheck check = checkOutputFile(d / c.name);
    EXPECT_EQ(check.target, c.target);
    EXPECT_EQ(fs::path(check.path).filename().string(), c.onDisk);
  }
  EXPECT_EQ(checkOutputFile(d / "letters").kind, "a directory");
  EXPECT_EQ(outputRefusal(checkOutputFile(d / "pipe.prn"), "PIPE.PRN"),
            "PIPE.PRN is a FIFO (named pipe), not an ordinary file.");
}

TEST(OutputFile, DevicesAndLinksToThemAreNotFiles) {
  ScratchDir d;
  fs::create_symlink("/dev/full", d / "FULL.PRN");
  fs::create_symlink(d / "NOWHERE.TXT", d / "DANGLING.TXT");
  for (const std::string& name : {std::string("/dev/full"), d / "full.prn"}) {
    const OutputCheck c = checkOutputFile(name);
    EXPECT_EQ(c.target, OutputTarget::NotRegular) << name;
    EXPECT_EQ(outputRefusal(c, "X"), "X is a device, not an ordinary file.");
  }
  // A link to nothing yet: the file is made where it points.
  EXPECT_EQ(checkOutputFile(d / "DANGLING.TXT").target, OutputTarget::New);
}

}  // namespace
}  // namespace qd
