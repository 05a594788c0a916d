// Scenario fixture for the application: the whole program run headlessly by
// runQuilldoc in a fresh directory holding a 25-record customer table, with
// scripted keys, the screen seen at every key, and a file path as printer.
// The customer table must come out of every scenario byte for byte and with
// the same modification time (the program never writes the data table).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/value/dates.h"
#include "shell/quilldoc.h"
#include "support/file_bytes.h"
#include "support/held_date.h"
#include "support/printer_pipe.h"
#include "support/screen_script.h"

namespace qd::shelltest {

using test::RecordingTerminal;

// The customers of the fixture table: record n (1-based) is kCustomers[n-1].
struct Customer {
  const char* name;
  const char* address2;  // blank for most
  const char* city;
  double amount;
};
inline const std::vector<Customer>& customers() {
  static const std::vector<Customer> list = {
      {"ANNA ADAMS", "", "DAYTON", 125.5},   {"BOB BAKER", "SUITE 4", "AKRON", 20},
      {"CARL CLARK", "", "TOLEDO", 310.25},  {"DORA DAVIS", "", "BOSTON", 99.99},
      {"EVA EVANS", "FLOOR 2", "DAYTON", 0}, {"FRED FOX", "", "AKRON", 1500},
      {"GINA GRAY", "", "TOLEDO", 42},       {"HANK HILL", "", "DAYTON", 7.5},
      {"IRIS IRWIN", "", "BOSTON", 640},     {"JACK JONES", "UNIT 9", "AKRON", 55.55},
      {"KATE KING", "", "TOLEDO", 12},       {"LEO LANE", "", "DAYTON", 300},
      {"MAY MOORE", "", "AKRON", 18.2},      {"NED NASH", "", "TOLEDO", 77},
      {"OLGA OWENS", "ROOM 1", "DAYTON", 5}, {"PAUL PRICE", "", "AKRON", 260},
      {"QUIN QUAID", "", "BOSTON", 33.3},    {"ROSE REED", "", "TOLEDO", 400},
      {"SAM STONE", "", "DAYTON", 88},       {"TINA TATE", "", "BOSTON", 91},
      {"UMA UPTON", "", "AKRON", 14.14},     {"VIC VANCE", "APT 3", "TOLEDO", 720},
      {"WALT WEBB", "", "DAYTON", 61},       {"XENA XU", "", "AKRON", 2},
      {"YVES YORK", "", "TOLEDO", 1000},
  };
  return list;
}
// Records 4, 9, 17 and 20 are the customers in BOSTON.

// The letter used by the print scenarios (width 40): a proper-case field,
// a number, a line that disappears when ADDRESS2 is blank, and the date.
inline const std::string kLetter =
    "Dear \xAE\xDDNAME\xAF,\r\nYou owe \xAE"
    "AMOUNT\xAF.\r\n\xAE"
    "ADDRESS2\xAF\r\nDate: \xAE"
    "DTOC(date())\xAF";

inline std::string properCase(std::string s) {
  bool next = true;
  for (char& c : s) {
    const bool letter = std::isalpha(static_cast<unsigned char>(c)) || c == '\'';
    if (!letter) {
      next = true;
    } else {
      c = static_cast<char>(next ? std::toupper(static_cast<unsigned char>(c))
                                 : std::tolower(static_cast<unsigned char>(c)));
      next = false;
    }
  }
  return s;
}

// One line of the letter as the formatter writes it: the template line
// padded to the width, the placeholder replaced, the whole cut to the width.
inline std::string mergedLine(const std::string& before, const std::string& placeholder, const std::string& value,
                              const std::string& after, std::size_t width) {
  std::string line = before + placeholder + after;
  line.resize(width, ' ');
  line.replace(before.size(), placeholder.size(), value);
  if (line.size() > width) line.resize(width);
  return "\r\n" + line;
}

inline std::string amountText(double amount) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", amount);
  return buf;
}

// kLetter merged with customer record n at width 40, as PRNTFRML writes it.
inline std::string expectedLetter(std::size_t recno) {
  const Customer& c = customers().at(recno - 1);
  std::string out = mergedLine("Dear ", "\xAE\xDDNAME\xAF", properCase(c.name), ",", 40);
  out += mergedLine("You owe ",
                    "\xAE"
                    "AMOUNT\xAF",
                    amountText(c.amount), ".", 40);
  if (*c.address2)
    out += mergedLine("",
                      "\xAE"
                      "ADDRESS2\xAF",
                      c.address2, "", 40);
  out += mergedLine("Date: ",
                    "\xAE"
                    "DTOC(date())\xAF",
                    test::HeldDate::dtocText(), "", 40);
  return out;
}

using test::readFile;

inline bool fileThere(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

struct FileStamp {
  std::string bytes;
  timespec mtime{};
  bool operator==(const FileStamp& o) const {
    return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};
inline FileStamp stampOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return {readFile(path), st.st_mtim};
}

// The key codes of a text.
inline std::vector<int> text(std::string_view s) { return test::keysOf(s); }

class ShellScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace test;
    createTable("CUSTOMER.DBF",
                {charField("NAME", 20), charField("ADDRESS2", 20), charField("CITY", 15), numField("AMOUNT", 8, 2),
                 dateField("DUE"), logicField("PAID"), memoField("NOTES")},
                rows());
    tableBefore_ = stampOf("CUSTOMER.DBF");
    memoBefore_ = stampOf("CUSTOMER.DBT");
  }
  void TearDown() override {
    EXPECT_TRUE(stampOf("CUSTOMER.DBF") == tableBefore_) << "the data table was changed";
    EXPECT_TRUE(stampOf("CUSTOMER.DBT") == memoBefore_) << "the data table's memo file was changed";
  }

  static std::vector<std::vector<Value>> rows() {
    std::vector<std::vector<Value>> r;
    int n = 0;
    for (const Customer& c : customers()) {
      ++n;
      r.push_back({Value::chr(c.name), Value::chr(c.address2), Value::chr(c.city), Value::num(c.amount, 8, 2),
                   Value::date(julianDay(2025, 1, n)), Value::logic(n % 3 == 0),
                   Value::memo("note " + std::to_string(n))});
    }
    return r;
  }

  // A form library holding the given forms, as the program would store them.
  void makeForms(const std::vector<std::pair<std::string, std::string>>& forms) {
    using namespace test;
    std::vector<std::vector<Value>> r;
    for (const auto& [description, body] : forms) {
      std::string d = description;
      d.resize(50, ' ');
      r.push_back({Value::chr(d), Value::memo(body)});
    }
    createTable("FORM.DBF", {charField("DESCRIPT", 50), memoField("MEMO_ORIG")}, r);
  }

  Runtime& runtime() {
    if (!rt_) rt_ = std::make_unique<Runtime>(term, printerPath);
    return *rt_;
  }

  void keys(const std::vector<int>& k) { test::feedAll(term, k); }
  void keys(std::initializer_list<int> k) { term.feed(k); }
  void typeText(std::string_view s) { term.feedText(s); }

  struct Outcome {
    int code = -1;
    bool scriptUsedUp = false;  // the program still waited for a key
    std::string farewell;
  };
  // Runs the whole program with the arguments until it ends or the script
  // is used up.
  Outcome run(const std::vector<std::string>& args) {
    Outcome o;
    try {
      o.code = runQuilldoc(runtime(), args, &o.farewell);
    } catch (const HeadlessTerminal::ScriptExhausted&) {
      o.scriptUsedUp = true;
    }
    return o;
  }

  // The CP437 text of cells of the screen seen when key i was read.
  std::string seen(std::size_t key, int row, int col, int len) const {
    return RecordingTerminal::cells(term.screens().at(key), row, col, len);
  }
  std::string now(int row, int col, int len) {
    return RecordingTerminal::cells(runtime().screen.buffer(), row, col, len);
  }

  // The date is held for every scenario, in the program run here and in
  // the binaries a test starts: expected letters hold one date.
  const test::HeldDate heldDate;
  // What reached the printer (the pipe below) so far.
  std::string printed() { return printerPipe.text(); }

  test::TempWorkDir dir;
  RecordingTerminal term;
  test::PrinterPipe printerPipe{dir.path() + "-printer.out"};  // beside the work directory, not in it
  std::string printerPath = printerPipe.path();

 private:
  std::unique_ptr<Runtime> rt_;
  FileStamp tableBefore_;
  FileStamp memoBefore_;
};

}  // namespace qd::shelltest
