// The benchmark generators' own dBASE III writer: header, records and end
// mark laid out byte by byte, without the table layer, so that the
// benchmarks' reads also check that layer against an independent writer.
// Also the fixed pseudo-random sequence that makes every run write the same
// file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <string>
#include <vector>

namespace bench {

struct RawField {
  const char* name;
  char type;
  int len, dec;
};

// xorshift64*: small, fast and the same everywhere.
struct Random {
  explicit Random(std::uint64_t seed) : s(seed) {}
  std::uint64_t s;
  std::uint64_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ull;
  }
  unsigned below(unsigned n) { return static_cast<unsigned>((next() >> 33) % n); }
};

// Blank-padded (or cut) text in a field of len bytes; returns the next field.
inline char* pad(char* out, int len, const std::string& s) {
  std::memset(out, ' ', static_cast<std::size_t>(len));
  std::memcpy(out, s.data(), std::min<std::size_t>(s.size(), static_cast<std::size_t>(len)));
  return out + len;
}

// A table file written to "<path>.~new" and renamed into place when done, so
// an interrupted run never leaves a short table behind.
class RawTableFile {
 public:
  RawTableFile(std::string path, std::span<const RawField> fields, std::uint32_t records, unsigned char codePage)
      : path_(std::move(path)), tmp_(path_ + ".~new") {
    recordLen_ = 1;
    for (const auto& f : fields) recordLen_ += f.len;
    out_ = std::fopen(tmp_.c_str(), "wb");
    if (!out_) return;
    std::setvbuf(out_, buf_.data(), _IOFBF, buf_.size());
    const unsigned headerLen = 32 + 32 * static_cast<unsigned>(fields.size()) + 2;
    std::vector<unsigned char> h(headerLen, 0);
    h[0] = 0x03;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    h[1] = static_cast<unsigned char>(tm.tm_year);
    h[2] = static_cast<unsigned char>(tm.tm_mon + 1);
    h[3] = static_cast<unsigned char>(tm.tm_mday);
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<unsigned char>(records >> (8 * i));
    h[8] = static_cast<unsigned char>(headerLen);
    h[9] = static_cast<unsigned char>(headerLen >> 8);
    h[10] = static_cast<unsigned char>(recordLen_);
    h[11] = static_cast<unsigned char>(recordLen_ >> 8);
    h[29] = codePage;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      unsigned char* d = &h[32 + 32 * i];
      std::memcpy(d, fields[i].name, std::strlen(fields[i].name));
      d[11] = static_cast<unsigned char>(fields[i].type);
      d[16] = static_cast<unsigned char>(fields[i].len);
      d[17] = static_cast<unsigned char>(fields[i].dec);
    }
    h[headerLen - 2] = 0x0D;
    std::fwrite(h.data(), 1, h.size(), out_);
  }
  ~RawTableFile() {
    if (out_) std::fclose(out_);
  }

  bool ok() const { return out_ != nullptr; }
  int recordLen() const { return recordLen_; }
  void write(const std::vector<char>& record) { std::fwrite(record.data(), 1, record.size(), out_); }

  // Writes the end mark and puts the file in place; false (with a message)
  // when that fails.
  bool finish() {
    std::fputc(0x1A, out_);
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    if (!closed || std::rename(tmp_.c_str(), path_.c_str()) != 0) {
      std::perror(path_.c_str());
      return false;
    }
    return true;
  }

 private:
  std::string path_, tmp_;
  int recordLen_ = 0;
  std::FILE* out_ = nullptr;
  std::vector<char> buf_ = std::vector<char>(1 << 20);
};

}  // namespace bench
