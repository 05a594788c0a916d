// Fixture of the query builder tests: a headless run in a fresh directory
// with the table PEOPLE open in work area 1, and a small language of key
// scripts for the builder's screens.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "platform/value/dates.h"
#include "platform/value/text.h"
#include "query_builder/query_builder.h"
#include "support/data_table_guard.h"
#include "support/screen_script.h"

namespace qd::test {

// Key scripts: menu(n) takes item n of a light-bar menu, pick(n) row n of a
// list picker, choose(n) item n of a boxed pick list.
struct Keys {
  std::vector<int> k;
  Keys& key(int code) {
    k.push_back(code);
    return *this;
  }
  Keys& keys(std::initializer_list<int> codes) {
    k.insert(k.end(), codes);
    return *this;
  }
  Keys& times(int code, int n) {
    for (int i = 0; i < n; ++i) k.push_back(code);
    return *this;
  }
  Keys& text(std::string_view t) {
    for (const unsigned char c : textBytes(t)) k.push_back(c);
    return *this;
  }
  Keys& menu(int n) {
    key(qd::key::Home);
    times(qd::key::Down, n - 1);
    return key(qd::key::Enter);
  }
  Keys& pick(int n) {
    key(qd::key::Home);
    times(qd::key::Down, n - 1);
    return key(qd::key::Enter);
  }
  Keys& choose(int n) {
    times(qd::key::Down, n - 1);
    return key(qd::key::Enter);
  }
  Keys& enter() { return key(qd::key::Enter); }
  Keys& esc() { return key(qd::key::Esc); }
  Keys& done() { return enter(); }                               // DONE on the connector menu
  Keys& quit() { return keys({qd::key::End, qd::key::Enter}); }  // Quit on the builder's menu
  std::size_t size() const { return k.size(); }
};

inline std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// PEOPLE.DBF: fields NAME CITY AMOUNT PRICE QTY DUE PAID NOTES (pick rows 1-8);
// numeric pick list AMOUNT PRICE QTY; character pick list NAME CITY.
inline constexpr int kName = 1, kCity = 2, kAmount = 3, kPrice = 4, kQty = 5, kDue = 6, kPaid = 7, kNotes = 8;
// Operator rows.
inline constexpr int kEq = 1, kNe = 2, kLt = 3, kGt = 4, kLe = 5, kGe = 6, kContains = 7, kSimilar = 8, kAdd = 7,
                     kMul = 9;

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = [](int y, int m, int dd) { return Value::date(julianDay(y, m, dd)); };
    createTable("PEOPLE.DBF",
                {charField("NAME", 10), charField("CITY", 15), numField("AMOUNT", 10, 2), numField("PRICE", 8, 2),
                 numField("QTY", 5, 0), dateField("DUE"), logicField("PAID"), memoField("NOTES")},
                {
                    {Value::chr("EDWARD"), Value::chr("Boston"), Value::num(25000, 7, 2), Value::num(10, 5, 2),
                     Value::num(5, 5, 0), d(1989, 12, 1), Value::logic(true), Value::memo("note one")},
                    {Value::chr("SMITH"), Value::chr("Bostonia"), Value::num(100, 7, 2), Value::num(30, 5, 2),
                     Value::num(4, 5, 0), d(1990, 1, 15), Value::logic(false)},
                    {Value::chr("SMYTHE"), Value::chr("New York"), Value::num(30000, 7, 2), Value::num(2, 5, 2),
                     Value::num(10, 5, 0), d(1989, 6, 30), Value::logic(true)},
                    {Value::chr(""), Value::chr("Chicago"), Value::num(0, 7, 2), Value::num(0, 5, 2),
                     Value::num(0, 5, 0), Value::date(0), Value::logic(false)},
                    {Value::chr("EDNA"), Value::chr("Boston"), Value::num(-3.5, 7, 2), Value::num(50, 5, 2),
                     Value::num(3, 5, 0), d(1991, 3, 3), Value::logic(false)},
                    {Value::chr("O\"Neil"), Value::chr("a\"b'c"), Value::num(0, 7, 2), Value::num(0, 5, 2),
                     Value::num(0, 5, 0), Value::date(0), Value::logic(false)},
                });
    run.rt.areas.select(1);
    run.rt.areas.use("PEOPLE.DBF");
    registerQueryFunctions(run.rt);
    dataTable_.emplace("PEOPLE.DBF");
  }
  // The query builder only reads the data table.
  void TearDown() override { EXPECT_TRUE(dataTable_->unchanged()); }

  // Runs QUERY over the script; the whole script must be used.
  std::string runQuery(const Keys& keys) {
    feedAll(run.term, keys.k);
    std::string result = query(run.rt);
    EXPECT_EQ(run.term.pending(), 0u) << "keys left over";
    return result;
  }
  std::string queryExp() {
    const Value* v = run.rt.vars.find("QUERY_EXP");
    return v && v->isChar() ? v->str() : std::string("<none>");
  }
  void setQueryExp(const std::string& q) { run.rt.vars.declarePublic("QUERY_EXP") = Value::chr(q); }

  // Record numbers for which the text is true, in record-number order.
  std::vector<long> matching(const std::string& text) {
    std::vector<long> out;
    CompiledRef c = run.rt.expr.compile(text);
    Table* t = run.rt.areas.table();
    for (t->goTop(); !t->eof(); t->skip(1))
      if (run.rt.expr.test(c)) out.push_back(static_cast<long>(t->recNo()));
    return out;
  }

  HeadlessRun run;
  std::optional<DataTableGuard> dataTable_;
};

}  // namespace qd::test
