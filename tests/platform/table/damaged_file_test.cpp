// Damaged tables and memo files give an OpenError or DatabaseError naming
// the file, never a crash or a read past the end of a buffer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "platform/core/errors.h"
#include "platform/table/work_areas.h"
#include "support/scratch_dir.h"
#include "table_test_util.h"

namespace qd {
namespace {

using namespace qd::test;

// A sound table: DESCRIPT C20, MEMO_ORIG M, two records with memos.
constexpr std::size_t kHeaderLen = 32 + 2 * 32 + 2;
// One flag byte, 20 bytes of DESCRIPT and the 10-byte memo pointer. The pointer of record 1
// therefore starts at kHeaderLen + 21, which the memo damages below rely on.
constexpr std::size_t kRecordLen = 31;

// The table is closed again when t goes out of scope, so the harm is done to a finished file. The
// first memo is 12 characters and fits block 1; the second needs 700 bytes plus two end marks, 702
// in all, and takes blocks 2 and 3. Offsets and block numbers in the tests depend on these texts.
void makeSound(const ScratchDir& d) {
  Table::create(d / "FORM.DBF", {{"DESCRIPT", 'C', 20, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}});
  auto t = Table::open(d / "FORM.DBF", OpenMode::ReadWrite);
  t->append({{0, Value::chr("one")}, {1, Value::memo("first letter")}});
  t->append({{0, Value::chr("two")}, {1, Value::memo(std::string(700, 'z'))}});
}

// One way to harm a sound table and the error it must give. The defaults fit damage found while a
// table is opened read-only, so the entries spell out only what differs.
struct Damage {
  const char* what;
  std::function<void(const ScratchDir&)> harm;
  const char* expected;    // part of the description
  bool atOpen = true;      // else when the memo is read
  bool openError = false;  // an OpenError naming the .DBT
  bool readWrite = false;  // opened for writing (read-only, a short file opens)
};

std::string dbf(const ScratchDir& d) { return d / "FORM.DBF"; }
std::string dbt(const ScratchDir& d) { return d / "FORM.DBT"; }
// Can only shorten: an n beyond the end keeps the file as it is.
void truncateTo(const std::string& p, std::size_t n) { setFileBytes(p, fileBytes(p).substr(0, n)); }

// Patches address the header by offset: the record count at 4, the header length at 8, the record
// length at 10, and the field descriptors from 32 on, 32 bytes each. A header length of 64 leaves
// room for one descriptor only, so the fields add up to 1 + 20 = 21 bytes against the stored 31. A
// cut to kHeaderLen + kRecordLen + 10 keeps record 1 and 10 bytes of record 2, hence one whole
// record.
const Damage kDamages[] = {
    {"empty file", [](auto& d) { truncateTo(dbf(d), 0); }, "truncated header"},
    {"header cut", [](auto& d) { truncateTo(dbf(d), 20); }, "truncated header"},
    {"descriptors cut", [](auto& d) { truncateTo(dbf(d), 50); }, "truncated header"},
    {"header length too short", [](auto& d) { patchBytes(dbf(d), 8, le16Bytes(40)); }, "header length 40"},
    {"header length past the end", [](auto& d) { patchBytes(dbf(d), 8, le16Bytes(5000)); }, "truncated header"},
    {"header length cuts a field", [](auto& d) { patchBytes(dbf(d), 8, le16Bytes(64)); },
     "record length 31 does not match the fields (21)"},
    {"record length wrong", [](auto& d) { patchBytes(dbf(d), 10, le16Bytes(30)); }, "record length 30 does not match"},
    {"field width 0", [](auto& d) { patchBytes(dbf(d), 32 + 16, std::string(1, '\0')); }, "width 0"},
    {"unknown type", [](auto& d) { patchBytes(dbf(d), 32 + 11, "X"); },
     "field DESCRIPT of type X in a dBASE III table is not supported"},
    {"unknown version", [](auto& d) { patchBytes(dbf(d), 0, "\x05"); },
     "a table of version byte 0x05 is not supported"},
    {"encrypted", [](auto& d) { patchBytes(dbf(d), 15, "\x01"); }, "an encrypted table is not supported"},
    {"dBASE 7", [](auto& d) { patchBytes(dbf(d), 0, "\x8C"); }, "a dBASE 7 table (version byte 0x8C) is not supported"},
    {"multi-byte code page", [](auto& d) { patchBytes(dbf(d), 29, "\x7B"); },
     "text in the code page of Japanese Windows (code page 932"},
    {"memo width 4", [](auto& d) { patchBytes(dbf(d), 64 + 16, "\x04"); }, "memo of width 4"},
    {"no fields", [](auto& d) { patchBytes(dbf(d), 32, "\x0D"); }, "no fields"},
    {"count too large", [](auto& d) { patchBytes(dbf(d), 4, le32Bytes(1000)); },
     "record count 1000 larger than the file holds (2)", true, false, true},
    {"count near 2^32", [](auto& d) { patchBytes(dbf(d), 4, le32Bytes(0xFFFFFFFF)); }, "larger than the file", true,
     false, true},
    {"last record cut", [](auto& d) { truncateTo(dbf(d), kHeaderLen + kRecordLen + 10); },
     "record count 2 larger than the file holds (1)", true, false, true},
    {"memo pointer past the end", [](auto& d) { patchBytes(dbf(d), kHeaderLen + 21, "        99"); },
     "memo block 99 lies past the end", false},
    {"memo pointer garbage", [](auto& d) { patchBytes(dbf(d), kHeaderLen + 21, "    12ab  "); },
     "holds no memo block number", false},
    {"memo without end mark", [](auto& d) { truncateTo(dbt(d), 512 + 12); }, "has no end mark", false},
    // 40 MB of zeros after the first memo's start: read to a limit, not whole.
    {"memo without end mark in a huge file",
     [](auto& d) {
       truncateTo(dbt(d), 512 + 12);
       // Here truncate makes the file longer, and the added bytes read as zeros. A failed
       // assertion leaves only this lambda, not the test.
       ASSERT_EQ(::truncate(dbt(d).c_str(), 40 << 20), 0);
     },
     "has no end mark within 16 MB", false},
    {"missing memo file", [](auto& d) { std::remove(dbt(d).c_str()); }, "", true, true},
};

TEST(DamagedFile, EachDamageIsAClearErrorNamingTheFile) {
  for (const auto& dmg : kDamages) {
    SCOPED_TRACE(dmg.what);
    ScratchDir d;
    makeSound(d);
    dmg.harm(d);
    try {
      auto t = Table::open(dbf(d), dmg.readWrite ? OpenMode::ReadWrite : OpenMode::ReadOnly);
      // A damage found only at the memo must let the table open; for the others, getting this far
      // is the failure.
      ASSERT_FALSE(dmg.atOpen) << "opened a damaged table";
      t->goTop();
      (void)t->value(1);
      FAIL() << "read a damaged memo";
    } catch (const OpenError& e) {
      ASSERT_TRUE(dmg.openError) << e.description() << " " << e.detail();
      EXPECT_EQ(e.osError(), ENOENT);
      EXPECT_EQ(e.detail(), dbt(d));
    } catch (const DatabaseError& e) {
      ASSERT_FALSE(dmg.openError);
      // The error must name the file that holds the fault. A garbage pointer sits in the table's
      // record, while a pointer past the end or a missing mark shows in the memo file.
      const std::string file =
          dmg.atOpen ? dbf(d) : (std::string(dmg.what) == "memo pointer garbage" ? dbf(d) : dbt(d));
      EXPECT_NE(e.description().find(file), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(dmg.expected), std::string::npos) << e.description();
    }
  }
}

// A header that counts more records than the file holds (its writer crashed):
// read-only, the whole records open with one notice, and nothing is written.
TEST(DamagedFile, AShortFileOpensItsWholeRecordsReadOnlyWithANotice) {
  struct Case {
    const char* what;
    std::function<void(const ScratchDir&)> harm;
    std::uint32_t held;
    const char* notice;
  };
  const Case cases[] = {
      {"count too large", [](auto& d) { patchBytes(dbf(d), 4, le32Bytes(1000)); }, 2,
       "the header counts 1000 records, the file holds 2, only those are read"},
      {"last record cut", [](auto& d) { truncateTo(dbf(d), kHeaderLen + kRecordLen + 10); }, 1,
       "the header counts 2 records, the file holds 1, only those are read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir d;
    makeSound(d);
    c.harm(d);
    // Compared again once the table is closed, so a write made on closing would show too.
    const std::string before = fileBytes(dbf(d));
    {
      auto t = Table::open(dbf(d), OpenMode::ReadOnly);
      EXPECT_EQ(t->recCount(), c.held);
      EXPECT_EQ(t->openNotice(), dbf(d) + ": " + c.notice);
      t->goBottom();
      EXPECT_EQ(t->recNo(), c.held);
      // Record 2 carries the 700 characters; with only one record held the bottom is record 1.
      EXPECT_EQ(t->value(1).str(), c.held == 2 ? std::string(700, 'z') : "first letter");
      t->skip();
      EXPECT_TRUE(t->eof());
      EXPECT_THROW(t->appendBlank(), DatabaseError);
    }
    EXPECT_EQ(fileBytes(dbf(d)), before);
  }
}

TEST(DamagedFile, AStaleNextFreePointerNeverOverwritesAMemo) {
  ScratchDir d;
  makeSound(d);
  patchBytes(dbt(d), 0, le32Bytes(1));  // says block 1 is free: it is not
  {
    auto t = Table::open(dbf(d), OpenMode::ReadWrite);
    t->append({{1, Value::memo("third")}});
  }
  auto t = Table::open(dbf(d), OpenMode::ReadOnly);
  t->goTop();
  EXPECT_EQ(t->value(1).str(), "first letter");
  t->skip();
  EXPECT_EQ(t->value(1).str(), std::string(700, 'z'));
  t->skip();
  EXPECT_EQ(t->value(1).str(), "third");
  // Blocks 1 to 3 hold the two old memos, so the first one really free is 4.
  EXPECT_EQ(t->raw(1), "         4");
}

// A next-free pointer past the end of the memo file (a cut file, garbage):
// the new memo goes after the blocks the file holds, not gigabytes on.
TEST(DamagedFile, ANextFreePointerPastTheEndLeavesNoGap) {
  ScratchDir d;
  makeSound(d);
  const std::size_t before = fileBytes(dbt(d)).size();
  patchBytes(dbt(d), 0, le32Bytes(0x00F00000));  // block 15,728,640: 7.5 GB on
  {
    auto t = Table::open(dbf(d), OpenMode::ReadWrite);
    t->append({{1, Value::memo("third")}});
  }
  // The old size is rounded up to a whole block and one block is added for the short memo: 2048
  // bytes become 2560.
  EXPECT_EQ(fileBytes(dbt(d)).size(), (before + 511) / 512 * 512 + 512);
  auto t = Table::open(dbf(d), OpenMode::ReadOnly);
  t->goBottom();
  EXPECT_EQ(t->value(1).str(), "third");
  t->goTop();
  EXPECT_EQ(t->value(1).str(), "first letter");
}

TEST(DamagedFile, AMissingTableIsAnOpenError) {
  ScratchDir d;
  try {
    // Only the throw matters: the returned table is dropped, and FAIL reports an open that went
    // through.
    Table::open(d / "NONE.DBF", OpenMode::ReadOnly);
    FAIL();
  } catch (const OpenError& e) {
    EXPECT_EQ(e.osError(), ENOENT);
    EXPECT_EQ(e.detail(), d / "NONE.DBF");
  }
}

}  // namespace
}  // namespace qd
