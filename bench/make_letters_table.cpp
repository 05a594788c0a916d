// Writes the print benchmark's mailing table: a dBASE III file of N records
// (default 100,000)
//   NAME C30, ADDRESS1 C30, ADDRESS2 C30, CITY C20, AMOUNT N10.2, DUE D
// from a fixed pseudo-random sequence, so every run makes the same file.
// Names are in capitals, some with apostrophes and hyphens (the proper-case
// placeholder has work to do); 70 % of ADDRESS2 and 20 % of DUE are blank (a
// blank second address line drops out of a letter). No record is deleted:
// the python peer reads deleted records apart and would lose their order.
// The bytes are laid out here directly, not through the table layer.
//
//   bench_make_letters_table <path> [records]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "raw_dbf.h"

namespace {

constexpr bench::RawField kFields[] = {{"NAME", 'C', 30, 0}, {"ADDRESS1", 'C', 30, 0}, {"ADDRESS2", 'C', 30, 0},
                                       {"CITY", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2},   {"DUE", 'D', 8, 0}};

const char* const kFirst[] = {"MARY", "JOHN", "ANNE-MARIE", "PATRICK", "D'ARCY", "LI", "JOSE", "ELLEN"};
const char* const kLast[] = {"O'BRIEN", "SMITH-JONES", "MCDONALD",  "VAN DER BERG",
                             "GARCIA",  "NGUYEN",      "MACINTOSH", "O'NEILL-HART"};
const char* const kStreets[] = {"MAIN STREET", "ELM AVENUE", "3RD AVENUE", "HARBOR ROAD", "MILL LANE"};
const char* const kSecond[] = {"SUITE 400", "APT 3B", "FLOOR 2", "C/O ACCOUNTS"};
const char* const kCities[] = {"BOSTON", "SPRINGFIELD", "WORCESTER", "ALBANY", "PORTLAND", "SALEM"};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <path> [records]\n", argv[0]);
    return 2;
  }
  const std::uint32_t records = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 100000;
  bench::RawTableFile out(argv[1], kFields, records, 0x00);
  if (!out.ok()) {
    std::perror(argv[1]);
    return 1;
  }
  const int recordLen = out.recordLen();
  bench::Random rnd(0x2545F4914F6CDD1Dull);
  std::vector<char> rec(static_cast<std::size_t>(recordLen));
  char text[64];
  for (std::uint32_t r = 0; r < records; ++r) {
    char* p = rec.data();
    *p++ = ' ';
    p = bench::pad(p, 30, std::string(kFirst[rnd.below(8)]) + " " + kLast[rnd.below(8)]);
    std::snprintf(text, sizeof text, "%u %s", 1 + rnd.below(9999), kStreets[rnd.below(5)]);
    p = bench::pad(p, 30, text);
    p = bench::pad(p, 30, rnd.below(10) < 3 ? kSecond[rnd.below(4)] : "");
    p = bench::pad(p, 20, kCities[rnd.below(6)]);
    std::snprintf(text, sizeof text, "%10.2f", static_cast<double>(rnd.next() % 10000000) / 100.0);
    std::memcpy(p, text, 10);
    p += 10;
    if (rnd.below(10) < 8)
      std::snprintf(text, sizeof text, "%04u%02u%02u", 1990 + rnd.below(40), 1 + rnd.below(12), 1 + rnd.below(28));
    else std::memset(text, ' ', 8);
    std::memcpy(p, text, 8);
    out.write(rec);
  }
  if (!out.finish()) return 1;
  std::printf("%s: %u records of %d bytes\n", argv[1], records, recordLen);
  return 0;
}
