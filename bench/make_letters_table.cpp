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
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Field {
  const char* name;
  char type;
  int len, dec;
};
constexpr Field kFields[] = {{"NAME", 'C', 30, 0}, {"ADDRESS1", 'C', 30, 0}, {"ADDRESS2", 'C', 30, 0},
                             {"CITY", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2},   {"DUE", 'D', 8, 0}};
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];

const char* const kFirst[] = {"MARY", "JOHN", "ANNE-MARIE", "PATRICK", "D'ARCY", "LI", "JOSE", "ELLEN"};
const char* const kLast[] = {"O'BRIEN", "SMITH-JONES", "MCDONALD", "VAN DER BERG", "GARCIA", "NGUYEN",
                             "MACINTOSH", "O'NEILL-HART"};
const char* const kStreets[] = {"MAIN STREET", "ELM AVENUE", "3RD AVENUE", "HARBOR ROAD", "MILL LANE"};
const char* const kSecond[] = {"SUITE 400", "APT 3B", "FLOOR 2", "C/O ACCOUNTS"};
const char* const kCities[] = {"BOSTON", "SPRINGFIELD", "WORCESTER", "ALBANY", "PORTLAND", "SALEM"};

struct Random {  // xorshift64*
  std::uint64_t s = 0x2545F4914F6CDD1Dull;
  std::uint64_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ull;
  }
  unsigned below(unsigned n) { return static_cast<unsigned>((next() >> 33) % n); }
};

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
char* pad(char* out, int len, const std::string& s) {
  std::memset(out, ' ', static_cast<std::size_t>(len));
  std::memcpy(out, s.data(), std::min<std::size_t>(s.size(), static_cast<std::size_t>(len)));
  return out + len;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <path> [records]\n", argv[0]);
    return 2;
  }
  const std::uint32_t records = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 100000;
  int recordLen = 1;
  for (const auto& f : kFields) recordLen += f.len;
  const unsigned headerLen = 32 + 32 * kFieldCount + 2;

  std::vector<unsigned char> header(headerLen, 0);
  header[0] = 0x03;
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  header[1] = static_cast<unsigned char>(tm.tm_year);
  header[2] = static_cast<unsigned char>(tm.tm_mon + 1);
  header[3] = static_cast<unsigned char>(tm.tm_mday);
  put32(&header[4], records);
  put16(&header[8], headerLen);
  put16(&header[10], static_cast<unsigned>(recordLen));
  for (int i = 0; i < kFieldCount; ++i) {
    unsigned char* d = &header[32 + 32 * i];
    std::memcpy(d, kFields[i].name, std::strlen(kFields[i].name));
    d[11] = static_cast<unsigned char>(kFields[i].type);
    d[16] = static_cast<unsigned char>(kFields[i].len);
    d[17] = static_cast<unsigned char>(kFields[i].dec);
  }
  header[headerLen - 2] = 0x0D;

  const std::string tmp = std::string(argv[1]) + ".~new";
  std::FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) {
    std::perror(tmp.c_str());
    return 1;
  }
  std::fwrite(header.data(), 1, header.size(), out);
  Random rnd;
  std::vector<char> rec(static_cast<std::size_t>(recordLen));
  char text[64];
  for (std::uint32_t r = 0; r < records; ++r) {
    char* p = rec.data();
    *p++ = ' ';
    p = pad(p, 30, std::string(kFirst[rnd.below(8)]) + " " + kLast[rnd.below(8)]);
    std::snprintf(text, sizeof text, "%u %s", 1 + rnd.below(9999), kStreets[rnd.below(5)]);
    p = pad(p, 30, text);
    p = pad(p, 30, rnd.below(10) < 3 ? kSecond[rnd.below(4)] : "");
    p = pad(p, 20, kCities[rnd.below(6)]);
    std::snprintf(text, sizeof text, "%10.2f", static_cast<double>(rnd.next() % 10000000) / 100.0);
    std::memcpy(p, text, 10);
    p += 10;
    if (rnd.below(10) < 8)
      std::snprintf(text, sizeof text, "%04u%02u%02u", 1990 + rnd.below(40), 1 + rnd.below(12), 1 + rnd.below(28));
    else
      std::memset(text, ' ', 8);
    std::memcpy(p, text, 8);
    std::fwrite(rec.data(), 1, rec.size(), out);
  }
  std::fputc(0x1A, out);
  if (std::fclose(out) != 0 || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%s: %u records of %d bytes\n", argv[1], records, recordLen);
  return 0;
}
