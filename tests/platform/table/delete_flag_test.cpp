// DELETE / RECALL write the record's flag byte in place: the record numbers,
// the other records and the count stay, and a read-only table refuses.
#include <gtest/gtest.h>

#include "platform/table/work_areas.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

using namespace qd::test;

TEST(DeleteFlag, MarksAndRecallsOneRecordInPlace) {
  ScratchDir d;
  const std::string path = d / "FORM.DBF";
  Table::create(path, {{"DESCRIPT", 'C', 20, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}});
  {
    auto t = Table::open(path, OpenMode::ReadWrite);
    for (const char* name : {"ONE", "TWO", "THREE"}) t->append({{0, Value::chr(name)}, {1, Value::memo(name)}});
    t->goTo(2);
    t->setDeleted(true);
    EXPECT_TRUE(t->deleted());
  }
  {
    auto t = Table::open(path, OpenMode::ReadWrite);  // the flag is on disk
    ASSERT_EQ(t->recCount(), 3u);
    std::string seen;
    for (t->goTop(); !t->eof(); t->skip()) seen += (t->deleted() ? "*" : " ") + t->value(1).str() + ";";
    EXPECT_EQ(seen, " ONE;*TWO; THREE;");
    t->goTo(2);
    t->setDeleted(false);
  }
  auto ro = Table::open(path, OpenMode::ReadOnly);
  ro->goTo(2);
  EXPECT_FALSE(ro->deleted());
  EXPECT_THROW(ro->setDeleted(true), DatabaseError);
}

}  // namespace
}  // namespace qd
