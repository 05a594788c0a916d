// A printer named by a path: CP437 written raw, runs appended, readiness as
// "can it be opened for writing".
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/errors.h"
#include "platform/print/printer.h"
#include "support/required_tool.h"

namespace qd {
namespace {

namespace fs = std::filesystem;

class DevicePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qd-print-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(DevicePrinterTest, WritesRawCp437AndAppendsEachRun) {
  std::string path = (dir_ / "lpt1").string();
  Printer p(path);
  EXPECT_EQ(path, p.destination());
  p.write("\r\nDear Ren\x82,\r\n\xAE\xB0\xAF");
  p.formFeed();
  EXPECT_TRUE(p.jobOpen());
  p.endJob();
  EXPECT_FALSE(p.jobOpen());
  EXPECT_EQ("\r\nDear Ren\x82,\r\n\xAE\xB0\xAF\f", slurp(path));

  std::string big(100000, '\xDB');  // more than one chunk
  p.write(big);
  p.endJob();
  EXPECT_EQ("\r\nDear Ren\x82,\r\n\xAE\xB0\xAF\f" + big, slurp(path));
}

TEST_F(DevicePrinterTest, ReadyWhenThePathCanBeOpenedForWriting) {
  std::string existing = (dir_ / "out.prn").string();
  std::ofstream(existing) << "";
  EXPECT_TRUE(Printer(existing).ready());
  EXPECT_TRUE(Printer((dir_ / "new.prn").string()).ready());
  EXPECT_FALSE(fs::exists(dir_ / "new.prn")) << "the check must not create the file";
  EXPECT_FALSE(Printer((dir_ / "no" / "such.prn").string()).ready());
  EXPECT_FALSE(Printer(dir_.string()).ready()) << "a folder is no printer";
}

TEST_F(DevicePrinterTest, UnwritablePathFailsAsPrinterError) {
  Printer p((dir_ / "no" / "such.prn").string());
  EXPECT_THROW(p.write("x"), PrinterError);
  EXPECT_FALSE(p.jobOpen());
}

TEST_F(DevicePrinterTest, FullDeviceFailsAndKeepsEarlierText) {
  QD_REQUIRE_TOOL(fs::exists("/dev/full"), "/dev/full");
  Printer p("/dev/full");
  p.write("short");  // buffered
  EXPECT_THROW(p.endJob(), PrinterError);
  EXPECT_TRUE(p.jobOpen()) << "the run is still waiting to be printed";
}

TEST_F(DevicePrinterTest, QuilldocPrinterSettingNamesThePath) {
  std::string path = (dir_ / "dev.prn").string();
  setenv("QUILLDOC_PRINTER", path.c_str(), 1);
  Printer p;
  unsetenv("QUILLDOC_PRINTER");
  EXPECT_EQ(path, p.destination());
  p.write("via the setting");
  p.endJob();
  EXPECT_EQ("via the setting", slurp(path));
}

TEST_F(DevicePrinterTest, OpenRunIsFinishedWhenThePrinterGoes) {
  std::string path = (dir_ / "late.prn").string();
  {
    Printer p(path);
    p.write("not lost");
  }
  EXPECT_EQ("not lost", slurp(path));
}

// A named pipe as the printer: with no reader it is not ready and a write
// fails at once (no hang); with a reader, the check does not end the
// reader's input (it would read the open and close as an empty job), and
// the run arrives whole.
TEST_F(DevicePrinterTest, ANamedPipeIsCheckedWithoutBlockingOrEndingItsReader) {
  const std::string fifo = (dir_ / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    Printer p(fifo);
    EXPECT_FALSE(p.ready()) << "nobody reads the pipe";
    EXPECT_THROW(p.write("x"), PrinterError);
  }
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Printer p(fifo);
  ASSERT_TRUE(p.ready());
  char buf[64];
  errno = 0;
  EXPECT_EQ(::read(reader, buf, sizeof buf), -1) << "the reader saw the end of its input";
  EXPECT_EQ(errno, EAGAIN);
  p.write("Dear reader,\f");
  p.endJob();
  const ssize_t n = ::read(reader, buf, sizeof buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "Dear reader,\f");
  EXPECT_EQ(::read(reader, buf, sizeof buf), 0) << "the run ended: the reader's input ends";
  ::close(reader);
}

}  // namespace
}  // namespace qd
