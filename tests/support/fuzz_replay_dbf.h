// One input of the table fuzz target (fuzz/fuzz_dbf.cpp), also replayed by
// the regression tests: the bytes are split at the first "\xFF\xFE" "DBT"
// marker into a .DBF and its memo file (.DBT and .FPT alike), written under
// `base`, opened read-only and read whole (every record and field, memos
// included, and their UTF-8 text); one input in three is then opened
// read-write, as the program opens its own tables, and gets a
// record appended and its memo fields replaced. The platform's errors for a
// damaged file are the expected outcome; anything else escapes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/table/work_areas.h"

namespace qd::fuzzreplay {

inline void writeBytes(const std::string& path, std::string_view bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Every field gets a value of its type; the new record is read back.
inline void appendAndReplace(const std::string& path) {
  try {
    auto t = Table::open(path, OpenMode::ReadWrite);
    std::vector<std::pair<int, Value>> values;
    const auto& fields = t->fields();
    const int n = static_cast<int>(fields.size());
    for (int i = 0; i < n; ++i) {
      switch (fields[static_cast<std::size_t>(i)].type) {
        case 'C': values.emplace_back(i, Value::chr("fuzz")); break;
        case 'N': values.emplace_back(i, Value::num(7, 3, 0)); break;
        case 'D': values.emplace_back(i, Value::date(2447892)); break;
        case 'L': values.emplace_back(i, Value::logic(true)); break;
        case 'M': values.emplace_back(i, Value::memo(std::string(600, 'm'))); break;
        default: break;
      }
    }
    t->append(values);
    for (int i = 0; i < n; ++i) (void)t->value(i);
    for (int i = 0; i < n; ++i)
      if (fields[static_cast<std::size_t>(i)].type == 'M') t->replace(i, Value::memo("again"));
    t->goTop();
    if (!t->eof()) (void)t->value(0);
  } catch (const RuntimeError&) {
  }
}

// `base` is a path without extension ("/tmp/x/T"); the files are base.DBF
// and base.DBT.
inline void replayTableInput(std::string_view in, const std::string& base) {
  constexpr std::string_view kSplit =
      "\xFF\xFE"
      "DBT";
  const auto cut = in.find(kSplit);
  writeBytes(base + ".DBF", in.substr(0, cut));
  // The memo bytes serve as the .DBT and the .FPT: the table's version byte
  // says which one it reads.
  for (const char* ext : {".DBT", ".FPT"}) {
    if (cut != std::string_view::npos) writeBytes(base + ext, in.substr(cut + kSplit.size()));
    else std::remove((base + ext).c_str());
  }
  try {
    auto t = Table::open(base + ".DBF", OpenMode::ReadOnly);
    std::size_t n = 0;
    for (t->goTop(); !t->eof() && n < 2000; t->skip(1), ++n) {
      for (int i = 0; i < static_cast<int>(t->fields().size()); ++i) {
        (void)t->raw(i);
        (void)t->value(i);
        (void)t->textUtf8(i);
      }
      (void)t->deleted();
    }
    t->goBottom();
    t->skip(-1);
    t->goTo(t->recCount() / 2 + 1);
  } catch (const RuntimeError&) {
  }
  if (in.size() % 3 == 0) appendAndReplace(base + ".DBF");
}

}  // namespace qd::fuzzreplay
