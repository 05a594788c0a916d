// Writes the seed corpora of the fuzz targets, made with the program's own
// table layer and memory variables so the seeds are the files the program
// really writes (and reads):
//   <out>/fuzz_dbf/*  a .DBF, optionally followed by "\xFF\xFE" "DBT" and its .DBT
//                     (the layout fuzz_dbf.cpp splits its input by)
//   <out>/fuzz_mem/*  .MEM files (COLORS.MEM and one of every entry type)
// Usage: make_fuzz_seeds <out-dir>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "format_tables.h"
#include "platform/core/errors.h"
#include "platform/memvar/memvars.h"
#include "platform/table/work_areas.h"

namespace {

// Builds each seed either by driving the program's own table and variable code or from bytes laid
// out by hand, then stores it as one flat file. Tables and .MEM files made by the program first
// appear in a scratch directory, are read back whole, and are copied under the output directory;
// hand-made layouts skip the scratch step. A table and its memo file are joined by a five-byte
// marker so that one input can carry both. main owns the scratch directory and removes it after
// the last seed.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed at the end of the statement. An
// existing seed of the same name is replaced.
void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class SeedWriter {
 public:
  // mkdir makes one level only, so the parent of the output directory must exist and out_ has to
  // come before its two subdirectories. A directory already there just makes the call fail, which
  // lets a rerun reuse it.
  SeedWriter(std::string out, std::string scratch) : out_(std::move(out)), scratch_(std::move(scratch)) {
    ::mkdir(out_.c_str(), 0755);
    ::mkdir((out_ + "/fuzz_dbf").c_str(), 0755);
    ::mkdir((out_ + "/fuzz_mem").c_str(), 0755);
  }

  // Creates a table, fills it through `fill`, and stores DBF [+ marker + DBT].
  template <class Fill>
  void table(const std::string& name, const std::vector<qd::FieldInfo>& fields, Fill fill) {
    const std::string base = scratch_ + "/" + name;
    qd::Table::create(base + ".DBF", fields);
    {
      // The inner block ends the life of t before the files are read back, so the seed holds the
      // table as it stands after closing.
      auto t = qd::Table::open(base + ".DBF", qd::OpenMode::ReadWrite);
      fill(*t);
    }
    std::string seed = readAll(base + ".DBF");
    // A file that can't be opened reads as an empty string, so a table without a .DBT gets neither
    // marker nor memo part.
    const std::string dbt = readAll(base + ".DBT");
    // The marker literal is split because a hex escape takes in every hex digit after it: D and B
    // would otherwise join \xFE.
    if (!dbt.empty())
      seed += std::string(
                  "\xFF\xFE"
                  "DBT") +
              dbt;
    writeAll(out_ + "/fuzz_dbf/" + name, seed);
  }

  // Stores hand-made bytes of another program's table [+ marker + memo file].
  void raw(const std::string& name, const std::string& dbf, const std::string& memo = {}) {
    writeAll(out_ + "/fuzz_dbf/" + name, memo.empty() ? dbf
                                                      : dbf +
                                                            std::string("\xFF\xFE"
                                                                        "DBT") +
                                                            memo);
  }

  void mem(const std::string& name, qd::MemVars& vars, const std::string& like) {
    const std::string path = scratch_ + "/" + name + ".MEM";
    vars.save(path, like);
    writeAll(out_ + "/fuzz_mem/" + name, readAll(path));
  }

 private:
  std::string out_, scratch_;
};

qd::FieldInfo field(const char* name, char type, int len, int dec = 0) {
  qd::FieldInfo f;
  f.name = name;
  f.type = type;
  f.len = len;
  f.dec = dec;
  return f;
}

void writeSeeds(SeedWriter& w) {
  using qd::Value;
  // The user's kind of data table: every field type, a deleted record.
  w.table("customer",
          {field("NAME", 'C', 20), field("CITY", 'C', 15), field("AMOUNT", 'N', 10, 2), field("DUE", 'D', 8),
           field("PAID", 'L', 1), field("NOTES", 'M', 10)},
          [](qd::Table& t) {
            t.append({{0, Value::chr("John Smith")},
                      {1, Value::chr("Boston")},
                      {2, Value::num(25000.5, 10, 2)},
                      {3, Value::date(2447892)},
                      {4, Value::logic(true)},
                      {5, Value::memo("Short note.")}});
            // Fields 1, 3 and 4 are left out on purpose of variety in the record. The memo is 700
            // + 9 = 709 bytes, more than one 512-byte block.
            t.append({{0, Value::chr("Mary Jones")},
                      {2, Value::num(-12.25, 10, 2)},
                      {5, Value::memo(std::string(700, 'x') + "\x8D\nend \xAE\xAF\xDD")}});
            t.append({{0, Value::chr("O'Brien")}, {1, Value::chr("Salem")}, {4, Value::logic(false)}});
            t.append({{5, Value::memo(std::string(510, 'y'))}});  // terminator straddles a block
          });
  // The form library as the program creates it.
  w.table("form", {field("DESCRIPT", 'C', 50), field("MEMO_ORIG", 'M', 10)}, [](qd::Table& t) {
    // AMOUNT starts a new literal because its A would be read as part of \xAE; NAME needs no
    // split, as N is no hex digit.
    t.append({{0, Value::chr("Reminder")},
              {1, Value::memo("Dear \xAE\xDDNAME\xAF,\r\n\r\nyour balance is \xAE"
                              "AMOUNT\xAF.\r\n")}});
    t.append({{0, Value::chr("Empty form")}});
  });
  // The query store.
  w.table("queries", {field("DBF", 'C', 12), field("DES", 'C', 30), field("FQUERY", 'C', 220)}, [](qd::Table& t) {
    t.append({{0, Value::chr("CUSTOMER")},
              {1, Value::chr("Boston buyers")},
              {2, Value::chr("  (CITY=\"Boston\").AND.(AMOUNT>=25000.00)")}});
  });
  // No memo field, a wide character field, no records.
  w.table("wide", {field("LONGTEXT", 'C', 254), field("N", 'N', 3)}, [](qd::Table&) {});
  w.table("numbers", {field("I", 'N', 5), field("F", 'N', 12, 4)}, [](qd::Table& t) {
    for (int i = 0; i < 40; ++i) t.append({{0, Value::integer(i * 7 - 100)}, {1, Value::num(i / 3.0, 12, 4)}});
  });

  // The layouts of other programs: dBASE IV with its .DBT, FoxPro 2.x with
  // an .FPT, Visual FoxPro with binary fields, nulls and a varying field.
  namespace f = qd::test::formats;
  {
    std::vector<std::uint32_t> b;
    // b receives the memos' positions in list order, so the memo file must be built before the
    // records that point into it.
    const std::string dbt = f::dbt4Bytes(512, {"dBASE IV memo", std::string(600, 'q')}, b);
    w.raw("dbase4",
          f::dbfBytes(0x8B, 0x57, {{"NAME", 'C', 8}, {"RATE", 'F', 8, 2}, {"NOTE", 'M', 10}},
                      {f::padded("one", 8) + "    1.50" + f::pointer10(b[0]),
                       f::padded("two", 8) + "********" + f::pointer10(b[1])}),
          dbt);
  }
  {
    std::vector<std::uint32_t> b;
    const std::string fpt = f::fptBytes(64, {{1, "FoxPro m\x82mo"}, {0, "picture"}}, b);
    // A length of 300 does not fit the single length byte of a field descriptor.
    w.raw("foxpro",
          f::dbfBytes(0xF5, 0x02, {{"NAME", 'C', 300}, {"NOTE", 'M', 10}, {"PIC", 'P', 10}},
                      {std::string(300, 'n') + f::pointer10(b[0]) + f::pointer10(b[1])}),
          fpt);
  }
  {
    std::vector<std::uint32_t> b;
    const std::string fpt = f::fptBytes(64, {{1, "VFP memo \xE9"}}, b);
    std::string nick = f::padded("Jo", 6);
    // A varying field shorter than its width keeps its real length in its last byte: 2 for "Jo" in
    // six bytes.
    nick[5] = 2;
    // Bits of _NullFlags follow the fields: bit 0 is NAME null, bit 1 NICK shorter than its width,
    // bit 2 NICK null. So 0x02 marks the short "Jo", and 0x05 (1 + 4) makes both names null in the
    // second record. Each record must add up to 6+6+4+8+8+8+4+1 = 45 bytes.
    w.raw("vfp",
          f::dbfBytes(0x30, 0x03,
                      {{"NAME", 'C', 6, 0, 2},
                       {"NICK", 'V', 6, 0, 2},
                       {"I", 'I', 4},
                       {"Y", 'Y', 8},
                       {"B", 'B', 8, 2},
                       {"T", 'T', 8},
                       {"NOTE", 'M', 4},
                       {"_NullFlags", '0', 1, 0, 5}},
                      {f::padded("Ren\xE9", 6) + nick + f::le32(7) + f::le64(123456) + f::le64(0) + f::le32(2459278) +
                           f::le32(0) + f::le32(b[0]) + "\x02",
                       std::string(6, ' ') + std::string(6, ' ') + f::le32(0) + f::le64(0) + f::le64(0) + f::le32(0) +
                           f::le32(0) + f::le32(0) + "\x05"}),
          fpt);
  }

  qd::MemVars vars;
  vars.assign("C_NORMCOL", Value::chr("W/B,GR+/R,,,W/N"));
  vars.assign("C_NORMMENU", Value::chr("W/B,N/R,,,W/N"));
  vars.assign("C_POPCOL", Value::chr("N/W,W+/B,,,N/BG"));
  vars.assign("C_POPMENU", Value::chr("N/W,W+/RB,,,N/BG"));
  vars.assign("C_HELPCOL", Value::chr("W+/G,N/W"));
  vars.assign("C_SCROLCOL", Value::chr("W/N,N/W"));
  // Saved before the other variables are assigned: C_LONG also matches C_* and would otherwise
  // land in this seed.
  w.mem("colors", vars, "C_*");
  vars.assign("N_AMOUNT", Value::num(1234.56, 10, 2));
  vars.assign("D_DUE", Value::date(2447892));
  vars.assign("D_EMPTY", Value::date(0));
  vars.assign("L_PAID", Value::logic(true));
  vars.assign("C_LONG", Value::chr(std::string(300, 'z')));
  w.mem("mixed", vars, "*");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_fuzz_seeds <out-dir>\n";
    return 2;
  }
  // mkdtemp replaces the X's in place, so this must be a writable array, and scratch points into
  // it.
  char tmpl[] = "/tmp/qdseeds-XXXXXX";
  const char* scratch = ::mkdtemp(tmpl);
  if (!scratch) {
    std::perror("mkdtemp");
    return 1;
  }
  try {
    SeedWriter w(argv[1], scratch);
    writeSeeds(w);
  } catch (const qd::RuntimeError& e) {
    std::cerr << "make_fuzz_seeds: " << e.message() << "\n";
    return 1;
  }
  // With an error code passed, a failed removal does not throw, and the finished seeds still count
  // as success.
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return 0;
}
