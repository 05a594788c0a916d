// A printer named by a path: CP437 written raw to a device or named pipe,
// never to anything else; readiness as "can it be opened for writing".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/errors.h"
#include "platform/print/printer.h"
#include "support/printer_pipe.h"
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

TEST_F(DevicePrinterTest, WritesRawCp437RunAfterRun) {
  test::PrinterPipe lpt1((dir_ / "lpt1").string());
  Printer p(lpt1.path());
  EXPECT_EQ(lpt1.path(), p.destination());
  p.write("\r\nDear Ren\x82,\r\n\xAE\xB0\xAF");
  p.formFeed();
  EXPECT_TRUE(p.jobOpen());
  p.endJob();
  EXPECT_FALSE(p.jobOpen());
  EXPECT_EQ("\r\nDear Ren\x82,\r\n\xAE\xB0\xAF\f", lpt1.text());

  std::string big(100000, '\xDB');  // more than one chunk, more than the pipe holds
  p.write(big);
  p.endJob();
  EXPECT_EQ("\r\nDear Ren\x82,\r\n\xAE\xB0\xAF\f" + big, lpt1.text());
}

// Only a character device or a named pipe is a printer: an ordinary file
// (a table, the form library) is never written to, nothing is created, and
// the reason is given.
TEST_F(DevicePrinterTest, OnlyADeviceOrANamedPipeIsAPrinter) {
  const std::string table = (dir_ / "CUSTOMER.DBF").string();
  std::ofstream(table) << "the data table";
  fs::create_symlink(table, dir_ / "link.prn");
  test::PrinterPipe pipe((dir_ / "pipe").string());
  struct Case {
    std::string path;
    bool ready;
    const char* reason;
  } cases[] = {
      {"/dev/null", true, ""},
      {pipe.path(), true, ""},
      {table, false, "an ordinary file, not a printer device or a named pipe"},
      {(dir_ / "link.prn").string(), false, "an ordinary file, not a printer device or a named pipe"},
      {(dir_ / "new.prn").string(), false, "there is no such device"},
      {dir_.string(), false, "a folder, not a printer device or a named pipe"},
  };
  for (const Case& c : cases) {
    Printer p(c.path);
    EXPECT_EQ(p.ready(), c.ready) << c.path;
    EXPECT_EQ(p.notReadyReason(), c.reason) << c.path;
    if (!c.ready) {
      EXPECT_THROW(p.write("Dear Sir,\f"), PrinterError) << c.path;
      EXPECT_FALSE(p.jobOpen());
    }
  }
  EXPECT_EQ(slurp(table), "the data table");
  EXPECT_FALSE(fs::exists(dir_ / "new.prn")) << "nothing is created";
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
  test::PrinterPipe pipe((dir_ / "dev.prn").string());
  setenv("QUILLDOC_PRINTER", pipe.path().c_str(), 1);
  Printer p;
  unsetenv("QUILLDOC_PRINTER");
  EXPECT_EQ(pipe.path(), p.destination());
  p.write("via the setting");
  p.endJob();
  EXPECT_EQ("via the setting", pipe.text());
}

TEST_F(DevicePrinterTest, OpenRunIsFinishedWhenThePrinterGoes) {
  test::PrinterPipe pipe((dir_ / "late.prn").string());
  {
    Printer p(pipe.path());
    p.write("not lost");
  }
  EXPECT_EQ("not lost", pipe.text());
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
