// Writes the benchmark table: a dBASE III file of N records (default
// 1,000,000) with character, numeric, date and logical fields
//   NAME C30, STATE C2, AMOUNT N12.2, DUE D, PAID L, CITY C20
// from a fixed pseudo-random sequence, so every run makes the same file.
// The bytes are laid out here directly (not through the table layer), so the
// benchmark's reads also check the layer against an independent writer.
//
//   bench_make_table <path> [records]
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
constexpr Field kFields[] = {{"NAME", 'C', 30, 0}, {"STATE", 'C', 2, 0}, {"AMOUNT", 'N', 12, 2},
                             {"DUE", 'D', 8, 0},   {"PAID", 'L', 1, 0},  {"CITY", 'C', 20, 0}};
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];

const char* const kStates[] = {"MA", "NY", "CA", "TX", "FL", "WA", "OR", "NH", "VT", "ME",
                               "CT", "RI", "NJ", "PA", "OH", "IL", "MI", "GA", "NC", "VA"};
const char* const kCities[] = {"Boston", "Springfield", "Worcester", "Albany", "Austin",
                               "Portland", "Salem", "Concord", "Hartford", "Providence"};
const char* const kNames[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Miller",
                              "Davis", "Garcia", "Rodriguez", "Wilson", "Martinez", "Anderson"};

// xorshift64*: small, fast and the same everywhere.
struct Random {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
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

void padInto(char* out, int len, const std::string& s) {
  std::memset(out, ' ', static_cast<std::size_t>(len));
  std::memcpy(out, s.data(), std::min<std::size_t>(s.size(), static_cast<std::size_t>(len)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <path> [records]\n", argv[0]);
    return 2;
  }
  const std::uint32_t records = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000000;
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
  header[29] = 0x01;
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
  std::vector<char> buf(1 << 20);
  std::setvbuf(out, buf.data(), _IOFBF, buf.size());
  std::fwrite(header.data(), 1, header.size(), out);

  Random rnd;
  std::vector<char> rec(static_cast<std::size_t>(recordLen));
  char tmpText[64];
  for (std::uint32_t r = 0; r < records; ++r) {
    char* p = rec.data();
    *p++ = rnd.below(50) == 0 ? '*' : ' ';  // 2% deleted: visited all the same
    std::snprintf(tmpText, sizeof tmpText, "%s, %c. #%u", kNames[rnd.below(12)], 'A' + rnd.below(26), r + 1);
    padInto(p, 30, tmpText);
    p += 30;
    std::memcpy(p, kStates[rnd.below(20)], 2);
    p += 2;
    const std::uint64_t cents = rnd.next() % 5000001;  // 0.00 .. 50000.00
    std::snprintf(tmpText, sizeof tmpText, "%12.2f", static_cast<double>(cents) / 100.0);
    std::memcpy(p, tmpText, 12);
    p += 12;
    if (rnd.below(10) < 3)  // 30% have a due date
      std::snprintf(tmpText, sizeof tmpText, "%04u%02u%02u", 2020 + rnd.below(6), 1 + rnd.below(12), 1 + rnd.below(28));
    else
      std::memset(tmpText, ' ', 8);
    std::memcpy(p, tmpText, 8);
    p += 8;
    *p++ = "TFYN?"[rnd.below(5)];
    padInto(p, 20, kCities[rnd.below(10)]);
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
