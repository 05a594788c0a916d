// Reading QUERIES.DBF for one data table, and the validity probe.
#include "query/saved_queries.h"

#include <algorithm>
#include <filesystem>

#include "platform/memvar/memvars.h"
#include "platform/runtime/runtime.h"
#include "platform/table/dbf_table.h"
#include "platform/table/table_errors.h"
#include "platform/value/text.h"
#include "query/condition_text.h"

namespace qd {

namespace {

std::string fieldText(const Table& t, const char* name) {
  const int i = t.fieldIndex(name);
  if (i < 0) return "";
  Value v = t.value(i);
  return v.isText() ? v.str() : std::string();
}

// The alias as a save wrote it: an alias longer than the DBF field (a long
// file name) was stored cut to the field's width, so the rows of its table
// are found by that much of it.
std::string storedAlias(const Table& store, std::string_view alias) {
  const int i = store.fieldIndex("DBF");
  if (i < 0) return std::string(alias);
  const std::size_t width = static_cast<std::size_t>(std::max(store.fields()[static_cast<std::size_t>(i)].len, 1));
  return std::string(alias.substr(0, width));
}

}  // namespace

bool queryStoreExists() {
  std::error_code ec;
  if (std::filesystem::is_regular_file(kQueryStoreFile, ec)) return true;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    if (equalIgnoringCase(entry.path().filename().string(), kQueryStoreFile) && entry.is_regular_file(ec)) return true;
  }
  return false;
}

bool isQueryStore(const Table& t) {
  for (const char* name : {"DBF", "DES", "FQUERY"}) {
    const int i = t.fieldIndex(name);
    if (i < 0 || t.fields()[static_cast<std::size_t>(i)].type != 'C') return false;
  }
  return true;
}

void requireWholeQueryStore(const Table& store) {
  const auto* table = dynamic_cast<const dbf::DbfTable*>(&store);
  if (table && table->headerRecCount() > table->recCount())
    dbf::damaged(kQueryStoreFile, "record count " + std::to_string(table->headerRecCount()) +
                                      " larger than the file holds (" + std::to_string(table->recCount()) + ")");
}

std::vector<SavedQuery> savedQueriesFor(Runtime& rt, Table& store, std::string_view dbfAlias) {
  // The text reads the alias by name, as the builder's restore always has.
  MemVars::Scope scope(rt.vars);
  rt.vars.declarePrivate("DBF_ALIAS") = Value::chr(storedAlias(store, dbfAlias));
  const CompiledRef match = rt.expr.compile("UPPER(Alltrim(queries->dbf))=TRIM(m->dbf_alias)");
  std::vector<SavedQuery> rows;
  for (bool found = rt.areas.locate([&] { return rt.expr.test(match); }); found; found = rt.areas.continueLocate()) {
    rows.push_back({store.recNo(), fieldText(store, "DES"), fieldText(store, "FQUERY"), store.deleted()});
  }
  return rows;
}

QueryProbe probeQueryText(Runtime& rt, std::string_view text) {
  if (isBlank(text)) return {false, {}};  // no expression at all
  const std::string type = rt.expr.type(text);
  if (type == "U" || type == "UE") return {false, {}};
  // "UI": the type is known only once a function of the program has run;
  // such a text is tried on the records, where a fault stops it.
  if (type == "L" || type == "UI") return {true, {}};
  // A value of another kind can never select a record.
  const char* kind = type == "C"   ? "a text"
                     : type == "N" ? "a number"
                     : type == "D" ? "a date"
                     : type == "M" ? "a memo"
                     : type == "A" ? "an array"
                                   : "a value";
  return {
      false,
      {std::string("That query gives ") + kind + ", not true or false:", "it is no condition that records can meet"}};
}

}  // namespace qd
