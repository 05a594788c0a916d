// Writes the benchmark table: a dBASE III file of N records (default
// 1,000,000) of 122 bytes with character, numeric, date and logical fields
//   NAME C30, STATE C2, AMOUNT N12.2, DUE D, PAID L, CITY C20,
//   ADDRESS C26, PRICE N8.2, QTY N5, SHIP D, SENT L
// (two of each type, so every shape the query builder makes has its fields)
// from a fixed pseudo-random sequence, so every run makes the same file.
// One name in ten starts with a blank; cities and names are mixed case.
// The bytes are laid out here directly (not through the table layer), so the
// benchmark's reads also check the layer against an independent writer.
//
// With "1251" after the count, the table is a Russian one in Windows-1251
// (language byte 0xC9): the names and the cities are Cyrillic.
//
//   bench_make_table <path> [records] [1251]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/code_pages.h"
#include "raw_dbf.h"

namespace {

constexpr bench::RawField kFields[] = {{"NAME", 'C', 30, 0},    {"STATE", 'C', 2, 0}, {"AMOUNT", 'N', 12, 2},
                                       {"DUE", 'D', 8, 0},      {"PAID", 'L', 1, 0},  {"CITY", 'C', 20, 0},
                                       {"ADDRESS", 'C', 26, 0}, {"PRICE", 'N', 8, 2}, {"QTY", 'N', 5, 0},
                                       {"SHIP", 'D', 8, 0},     {"SENT", 'L', 1, 0}};
const char* const kStreets[] = {"MAIN ST", "ELM ST", "HARBOR RD", "MARKET SQ", "CHURCH LN", "MILL RD"};

const char* const kStates[] = {"MA", "NY", "CA", "TX", "FL", "WA", "OR", "NH", "VT", "ME",
                               "CT", "RI", "NJ", "PA", "OH", "IL", "MI", "GA", "NC", "VA"};
const char* const kCities[] = {"Boston",   "Springfield", "Worcester", "Albany",   "Austin",
                               "Portland", "Salem",       "Concord",   "Hartford", "Providence"};
const char* const kNames[] = {"Smith", "Johnson", "Williams",  "Brown",  "Jones",    "Miller",
                              "Davis", "Garcia",  "Rodriguez", "Wilson", "Martinez", "Anderson"};
const char* const kRussianCities[] = {"Москва", "Тверь", "Омск",  "Казань", "Самара",
                                      "Пермь",  "Томск", "Курск", "Орёл",   "Сочи"};
const char* const kRussianNames[] = {"Иванов",  "Смирнов",  "Кузнецов", "Попов",   "Васильев", "Петров",
                                     "Соколов", "Михайлов", "Новиков",  "Фёдоров", "Морозов",  "Волков"};

// The Windows-1251 bytes of a UTF-8 text.
std::string cp1251(const char* utf8) {
  static const qd::CodePage from = *qd::CodePage::load(qd::kUtf8CodePage), to = *qd::CodePage::load(1251);
  std::string out;
  char32_t unheld = 0;
  qd::recodeText(utf8, from, to, out, unheld);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <path> [records]\n", argv[0]);
    return 2;
  }
  const std::uint32_t records = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000000;
  const bool russian = argc > 3 && std::string(argv[3]) == "1251";
  std::vector<std::string> names, cities;
  for (int i = 0; i < 12; ++i) names.push_back(russian ? cp1251(kRussianNames[i]) : kNames[i]);
  for (int i = 0; i < 10; ++i) cities.push_back(russian ? cp1251(kRussianCities[i]) : kCities[i]);
  bench::RawTableFile out(argv[1], kFields, records, russian ? 0xC9 : 0x01);
  if (!out.ok()) {
    std::perror(argv[1]);
    return 1;
  }
  const int recordLen = out.recordLen();
  bench::Random rnd(0x9E3779B97F4A7C15ull);
  std::vector<char> rec(static_cast<std::size_t>(recordLen));
  char tmpText[64];
  for (std::uint32_t r = 0; r < records; ++r) {
    char* p = rec.data();
    *p++ = rnd.below(50) == 0 ? '*' : ' ';  // 2% deleted: visited all the same
    std::snprintf(tmpText, sizeof tmpText, "%s%s, %c. #%u", rnd.below(10) == 0 ? " " : "", names[rnd.below(12)].c_str(),
                  'A' + rnd.below(26), r + 1);
    p = bench::pad(p, 30, tmpText);
    std::memcpy(p, kStates[rnd.below(20)], 2);
    p += 2;
    const std::uint64_t cents = rnd.next() % 5000001;  // 0.00 .. 50000.00
    std::snprintf(tmpText, sizeof tmpText, "%12.2f", static_cast<double>(cents) / 100.0);
    std::memcpy(p, tmpText, 12);
    p += 12;
    if (rnd.below(10) < 3)  // 30% have a due date
      std::snprintf(tmpText, sizeof tmpText, "%04u%02u%02u", 2020 + rnd.below(6), 1 + rnd.below(12), 1 + rnd.below(28));
    else std::memset(tmpText, ' ', 8);
    std::memcpy(p, tmpText, 8);
    p += 8;
    *p++ = "TFYN?"[rnd.below(5)];
    p = bench::pad(p, 20, cities[rnd.below(10)].c_str());
    std::snprintf(tmpText, sizeof tmpText, "%u %s", 1 + rnd.below(999), kStreets[rnd.below(6)]);
    p = bench::pad(p, 26, tmpText);
    std::snprintf(tmpText, sizeof tmpText, "%8.2f", static_cast<double>(rnd.below(100000)) / 100.0);
    std::memcpy(p, tmpText, 8);
    p += 8;
    std::snprintf(tmpText, sizeof tmpText, "%5u", rnd.below(100));
    std::memcpy(p, tmpText, 5);
    p += 5;
    if (rnd.below(2) == 0)  // half have been shipped
      std::snprintf(tmpText, sizeof tmpText, "%04u%02u%02u", 2020 + rnd.below(6), 1 + rnd.below(12), 1 + rnd.below(28));
    else std::memset(tmpText, ' ', 8);
    std::memcpy(p, tmpText, 8);
    p += 8;
    *p++ = "TF"[rnd.below(2)];
    out.write(rec);
  }
  if (!out.finish()) return 1;
  std::printf("%s: %u records of %d bytes\n", argv[1], records, recordLen);
  return 0;
}
