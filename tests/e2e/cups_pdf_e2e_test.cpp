// Printers given pages: against a private CUPS scheduler, a queue with a
// driver (the generic PDF printer's PPD) gets one job per run whose document
// is application/pdf, a page per letter; a raw queue, and --raw, keep the
// text job.
#include <cups/cups.h>

#include <fstream>
#include <optional>

#include "shell/shell_fixture.h"
#include "support/cups_test_server.h"
#include "support/pdf_tools.h"
#include "support/required_tool.h"
#include "support/run_binary.h"

namespace qd::shelltest {
namespace {

const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";
constexpr const char* kPdfPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// The document formats of the jobs a queue was given, oldest first.
std::vector<std::string> jobFormats(const char* queue) {
  cupsSetServer(nullptr);
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
  std::vector<std::pair<int, std::string>> byId;
  for (int i = 0; i < n; ++i) byId.emplace_back(jobs[i].id, jobs[i].format ? jobs[i].format : "");
  cupsFreeJobs(n, jobs);
  std::sort(byId.begin(), byId.end());
  std::vector<std::string> out;
  for (auto& [id, f] : byId) out.push_back(f);
  return out;
}

class CupsPdfE2E : public ShellScenario {
 protected:
  void SetUp() override {
    QD_REQUIRE_TOOL(test::cupsdInstalled(), "cupsd (package cups)");
    QD_REQUIRE_TOOL(::access(kPdfPpd, R_OK) == 0, "cups-filters' PPDs");
    QD_REQUIRE_TOOL(test::popplerInstalled(), "poppler-utils");
    ShellScenario::SetUp();
    queue_.emplace();  // the raw queue "letters"
    ASSERT_TRUE(queue_->ready()) << queue_->why();
    ASSERT_EQ(queue_->server().run("lpadmin -p paged -E -v " + driverSink_.uri() + " -P " + kPdfPpd), 0);
    makeForms({{"REMINDER", kLetter}});
  }
  void TearDown() override {
    if (!queue_) return;
    ShellScenario::TearDown();
    queue_.reset();
  }

  test::ProcessResult print(std::vector<std::string> more) {
    std::vector<std::string> args = {"print", "CUSTOMER", "--form", "reminder", "--width", "40"};
    args.insert(args.end(), more.begin(), more.end());
    return test::runBinary(kQuilldoc, args, {{}, {"PAPERSIZE=a4"}, {}});
  }

  test::SocketSink driverSink_;  // what the driver's queue passes on
  std::optional<test::CupsTestQueue> queue_;
};

TEST_F(CupsPdfE2E, AQueueWithADriverGetsOnePdfJobWithAPagePerLetter) {
  const auto r = print({"--printer=paged", "--limit", "3", "--paper", "a5", "--margins", "15"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto jobs = driverSink_.waitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobFormats("paged"), std::vector<std::string>{"application/pdf"});
  // The driver wraps the PDF in its printer's job language.
  const std::size_t from = jobs[0].find("%PDF-"), to = jobs[0].rfind("%%EOF");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << jobs[0].substr(0, 80);
  std::ofstream("job.pdf", std::ios::binary) << jobs[0].substr(from, to + 5 - from);
  EXPECT_EQ(test::pdfInfo("job.pdf", "Pages"), "3");
  const std::string text = test::runBinary("/usr/bin/pdftotext", {"job.pdf", "-"}).out;
  EXPECT_NE(text.find("Dear Anna Adams,"), std::string::npos) << text;
  EXPECT_NE(text.find("Dear Carl Clark,"), std::string::npos) << text;

  // --raw: the same queue is sent text.
  const auto raw = print({"--printer=paged", "--limit", "2", "--raw"});
  ASSERT_EQ(raw.code, 0) << raw.err;
  driverSink_.waitForJobs(2);
  EXPECT_EQ(jobFormats("paged"), (std::vector<std::string>{"application/pdf", "text/plain"}));
}

TEST_F(CupsPdfE2E, ARawQueueKeepsTheTextJob) {
  const auto r = print({"--printer=letters", "--limit", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto jobs = queue_->sink().waitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], expectedLetter(1) + "\f" + expectedLetter(2) + "\f");
  EXPECT_EQ(jobFormats("letters"), std::vector<std::string>{"text/plain"});
}

}  // namespace
}  // namespace qd::shelltest
