// Fuzz target: opening and reading a table. The input is split at the first
// "\xFF\xFEDBT" marker into a .DBF and a .DBT file; every record and field is
// then read, memos included. Any crash or sanitizer report is a finding; the
// platform's own errors (damaged file) are expected.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/table/work_areas.h"

namespace {
std::string tempBase() {
  static std::string base = [] {
    char tmpl[] = "/tmp/qdfuzz-dbf-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return std::string(d ? d : "/tmp") + "/T";
  }();
  return base;
}
void writeFile(const std::string& path, std::string_view bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSplit = "\xFF\xFE" "DBT";
  auto cut = in.find(kSplit);
  std::string_view dbf = in.substr(0, cut);
  std::string base = tempBase();
  writeFile(base + ".DBF", dbf);
  if (cut != std::string_view::npos) writeFile(base + ".DBT", in.substr(cut + kSplit.size()));
  else std::remove((base + ".DBT").c_str());
  try {
    auto t = qd::Table::open(base + ".DBF", qd::OpenMode::ReadOnly);
    std::size_t n = 0;
    for (t->goTop(); !t->eof() && n < 2000; t->skip(1), ++n) {
      for (int i = 0; i < static_cast<int>(t->fields().size()); ++i) {
        (void)t->raw(i);
        (void)t->value(i);
      }
      (void)t->deleted();
    }
    t->goBottom();
    t->skip(-1);
    t->goTo(t->recCount() / 2 + 1);
  } catch (const qd::RuntimeError&) {
  }
  return 0;
}
