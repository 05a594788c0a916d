// Helpers for table tests: whole-file bytes, patching bytes in place, and a
// fast fixture writer that adds many records without a flush per record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/table/work_areas.h"

namespace qd::test {

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void setFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void patchBytes(const std::string& path, std::size_t offset, const std::string& bytes) {
  std::string all = fileBytes(path);
  all.replace(offset, bytes.size(), bytes);
  setFileBytes(path, all);
}

inline std::uint32_t le32(const std::string& b, std::size_t off) {
  auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[off + i])); };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}
inline std::uint16_t le16(const std::string& b, std::size_t off) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[off]) | (static_cast<unsigned char>(b[off + 1]) << 8));
}
inline std::string le32Bytes(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
inline std::string le16Bytes(std::uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// Appends raw records (each without its delete flag) to a table created by
// Table::create and sets the count: fixtures of thousands of records.
inline void addRawRecords(const std::string& path, const std::vector<std::string>& records, char flag = ' ') {
  std::string all = fileBytes(path);
  const std::uint16_t headerLen = le16(all, 8), recordLen = le16(all, 10);
  const std::uint32_t count = le32(all, 4);
  all.resize(headerLen + static_cast<std::size_t>(count) * recordLen);
  for (const auto& r : records) {
    ASSERT_EQ(r.size() + 1, recordLen);
    all += flag;
    all += r;
  }
  all += '\x1A';
  all.replace(4, 4, le32Bytes(count + static_cast<std::uint32_t>(records.size())));
  setFileBytes(path, all);
}

inline std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

}  // namespace qd::test
