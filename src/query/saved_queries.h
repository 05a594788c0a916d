// The saved queries of QUERIES.DBF without a screen: which rows belong to a
// data table (the rule the builder's "Restore Query from disk" applies), the
// validity probe a text must pass to become a query, and deleting a row.
// The builder's query store and the batch commands both go through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

class Runtime;
class Table;

inline constexpr const char* kQueryStoreFile = "QUERIES.DBF";
inline constexpr const char* kQueryStoreAlias = "QUERIES";
inline constexpr const char* kQueryStoreSpec = "DBF,C,12:DES,C,30:FQUERY,C,220";

// True when QUERIES.DBF exists in the current directory, whatever the case
// of its name (the table layer opens it the same way).
bool queryStoreExists();

// A QUERIES.DBF of another program lacks the store's character fields DBF,
// DES and FQUERY; it is neither read nor written.
bool isQueryStore(const Table& t);

// A store whose header counts more records than the file holds (a save
// cut short) is damaged: throws the DatabaseError a writable open of it
// throws, so that reading and writing judge the file alike.
void requireWholeQueryStore(const Table& store);

// One row of the store.
struct SavedQuery {
  std::uint32_t recno = 0;
  std::string description;  // DES as stored
  std::string text;         // FQUERY as stored, blank-padded
  bool deleted = false;
};

// The rows saved for the data table of alias `dbfAlias`, in file order: the
// stored alias, trimmed and in capitals, begins with the current one (the
// non-exact comparison), as far as the store's DBF field holds it. `store`
// must be the current work area's table, open under the alias QUERIES.
std::vector<SavedQuery> savedQueriesFor(Runtime& rt, Table& store, std::string_view dbfAlias);

// The validity probe: whether a text may become the current query, and
// when a refusal needs more than the store's own message, its lines. A
// blank text is refused, and so is one the type probe on the current table
// reports undefined or in error, or of a type that can never select a
// record; a text calling QLIKE, whose type needs evaluating, is accepted.
struct QueryProbe {
  bool accepted = false;
  std::vector<std::string> why;
};
QueryProbe probeQueryText(Runtime& rt, std::string_view text);

}  // namespace qd
