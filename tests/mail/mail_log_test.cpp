// The mail log read back for --resume: what was sent, what is in doubt, and
// a log whose last line a crash cut short.
#include <gtest/gtest.h>

#include <fstream>

#include "mail/mail_log.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace qd::mail {
namespace {

LogEntry entry(std::uint32_t record, const char* status, const char* reply = "") {
  return {record, "a@example.com", "<id." + std::to_string(record) + "@host>", "2027-01-31T23:59:59Z", status, reply};
}

TEST(MailLog, ResumeKnowsWhatWentAndTheOneMessageInDoubt) {
  test::ScratchDir dir;
  const std::string path = dir / "run.mail.log";
  {
    MailLog log(path);
    for (const LogEntry& e :
         {entry(1, "sending"), entry(1, "sent"), entry(2, "sending"), entry(2, "failed", "550 5.1.1 no such user \xFF"),
          entry(3, "sending"), entry(3, "sent"), entry(4, "sending")})
      log.append(e);
  }
  // A crash while the next line was written: its start is there, its end is not.
  std::ofstream(path, std::ios::app) << "{\"record\":5,\"to\":\"b@exa";
  const LogState s = readMailLog(path);
  EXPECT_EQ(s.sent, (std::set<std::uint32_t>{1, 3}));
  ASSERT_EQ(s.inDoubt.size(), 1u);
  EXPECT_EQ(s.inDoubt.at(4).messageId, "<id.4@host>");
  EXPECT_EQ(s.unreadable, 1u);

  // The next run's lines start on a line of their own, so they read back.
  {
    MailLog log(path);
    log.append(entry(4, "sent"));
  }
  const LogState after = readMailLog(path);
  EXPECT_EQ(after.sent, (std::set<std::uint32_t>{1, 3, 4}));
  EXPECT_TRUE(after.inDoubt.empty());
  EXPECT_EQ(after.unreadable, 1u);
  EXPECT_NE(test::readFile(path).find("\"reply\":\"550 5.1.1 no such user \xEF\xBF\xBD\""), std::string::npos)
      << "a reply's bytes that are not UTF-8 are logged as U+FFFD";
}

TEST(MailLog, NoLogIsAnEmptyState) {
  test::ScratchDir dir;
  const LogState s = readMailLog(dir / "none.log");
  EXPECT_TRUE(s.sent.empty());
  EXPECT_TRUE(s.inDoubt.empty());
}

}  // namespace
}  // namespace qd::mail
