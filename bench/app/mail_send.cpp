// Messages a second from quilldoc mail --send to an SMTP server on loopback,
// beside the floor: a minimal libcurl program sending the same number of
// messages of the same size over one connection. The server is this
// program's own sink (it answers every command at once and keeps nothing),
// so the figures are the senders' own costs. quilldoc is run as a user runs
// it, start-up included, its log once in the work folder (on disk: one
// fdatasync a message) and once on /dev/shm, to show what the syncs cost.
//
//   bench_mail_send <quilldoc> <work-dir> [messages]
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "form_letter.h"
#include "platform/table/dbf_table.h"

namespace {

using qd::bench::Clock;
using qd::bench::msSince;

// The SMTP sink: one connection at a time, every command answered at once.
class SmtpSink {
 public:
  // Port 0, left by the zeroed address, lets the kernel pick a free port, and getsockname reads
  // back which one it was. The socket is already listening when the constructor returns, so a
  // client may connect at once, even before the thread reaches accept.
  SmtpSink() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      std::perror("sink");
      std::exit(1);
    }
    port_ = ntohs(a.sin_port);
    // Started last: serve() uses listener_, stopping_ and messages_, all of which are set by now.
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: the flag first, then the shutdown, which wakes a thread blocked in accept,
  // and the join last, because the thread uses this object's members. A session still open is
  // played to its end before the join returns.
  ~SmtpSink() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  long messages() const { return messages_.load(); }

 private:
  // Sessions run one after another on this thread; a second client waits in the listen queue until
  // the first one's session ends. A failed accept, as after the destructor's shutdown, ends the
  // thread.
  void serve() {
    while (!stopping_) {
      const int c = ::accept(listener_, nullptr, nullptr);
      if (c < 0) return;
      session(c);
      ::close(c);
    }
  }
  // The negation counts as a use of write's result, which quiets the unused-result warning that a
  // plain cast to void may leave standing.
  static void say(int c, const char* text) { (void)!::write(c, text, std::strlen(text)); }
  // Reads and commands need not line up: one read may bring half a line or several commands. The
  // outer loop therefore appends what arrives, and the inner one handles whatever is complete and
  // leaves the rest in buf for the next read.
  void session(int c) {
    say(c, "220 sink ESMTP\r\n");
    std::string buf;
    bool inData = false;
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(c, chunk, sizeof chunk);
      // The client closed the connection or the read failed; a text whose final dot has not come
      // is not counted.
      if (n <= 0) return;
      buf.append(chunk, static_cast<std::size_t>(n));
      for (;;) {
        if (inData) {
          const std::size_t end = buf.find("\r\n.\r\n");
          if (end == std::string::npos) {
            // The five-byte end mark may be split between reads, so its first four bytes at most
            // can be waiting here. If buf ends in CR LF dot CR, those four stay and the next
            // read's LF completes the mark. The rest of the text is dropped, which keeps buf
            // small.
            if (buf.size() > 4) buf.erase(0, buf.size() - 4);
            break;
          }
          buf.erase(0, end + 5);
          inData = false;
          // Counted before the reply goes out, so a sender that has seen its 250 is already
          // included in messages().
          ++messages_;
          say(c, "250 ok\r\n");
          continue;
        }
        const std::size_t eol = buf.find("\r\n");
        if (eol == std::string::npos) break;
        const std::string line = buf.substr(0, eol);
        buf.erase(0, eol + 2);
        // The hyphen after 250 says another reply line follows; the space in the second line marks
        // the last.
        if (line.rfind("EHLO", 0) == 0) say(c, "250-sink\r\n250 8BITMIME\r\n");
        else if (line.rfind("DATA", 0) == 0) {
          say(c, "354 go ahead\r\n");
          inData = true;
          buf.insert(0, "\r\n");  // the text's first line may be the dot
        } else if (line.rfind("QUIT", 0) == 0) {
          say(c, "221 bye\r\n");
          return;
        } else say(c, "250 ok\r\n");
      }
    }
  }
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  // Set by the destructor on the owner's thread and read by the serving thread, hence atomic;
  // messages_ crosses between the same threads the other way.
  std::atomic<bool> stopping_{false};
  std::atomic<long> messages_{0};
};

// The floor: one easy handle, the same prepared message sent n times.
double floorMs(int port, int n, const std::string& message) {
  // libcurl keeps the connection open between transfers on the same handle, so connecting and
  // greeting are paid once, within the first timed send.
  CURL* h = curl_easy_init();
  const std::string url = "smtp://127.0.0.1:" + std::to_string(port);
  curl_slist* rcpt = curl_slist_append(nullptr, "<client@example.com>");
  struct Reader {
    const std::string* text;
    std::size_t at;
  } reader{&message, 0};
  // curl_easy_setopt is variadic and would not convert a lambda, so the plus sign turns it into a
  // plain function pointer. Once the text is used up the callback returns 0, which tells libcurl
  // the message is complete.
  auto read = +[](char* buf, size_t size, size_t count, void* self) -> size_t {
    auto& r = *static_cast<Reader*>(self);
    const std::size_t n = std::min(size * count, r.text->size() - r.at);
    std::memcpy(buf, r.text->data() + r.at, n);
    r.at += n;
    return n;
  };
  const auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    // Without this rewind, every message after the first would be empty.
    reader.at = 0;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, "<office@example.com>");
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, read);
    curl_easy_setopt(h, CURLOPT_READDATA, &reader);
    if (curl_easy_perform(h) != CURLE_OK) {
      std::fprintf(stderr, "floor: send failed\n");
      std::exit(1);
    }
  }
  const double ms = msSince(t0);
  curl_slist_free_all(rcpt);
  // Closes the kept connection, outside the measured time. The sink serves one client at a time,
  // so the next sender could not be answered while this one stayed connected.
  curl_easy_cleanup(h);
  return ms;
}

// The mailing table and the form library in `dir`.
void makeFiles(const std::string& dir, int n) {
  using qd::FieldInfo;
  using qd::Value;
  // The order here fixes the field numbers 0 to 6 used by the appends below. The first six names
  // are the letter's placeholders; EMAIL serves the --to expression.
  const std::vector<FieldInfo> fields = {
      {"NAME", 'C', 30, 0, 0},   {"ADDRESS1", 'C', 30, 0, 0}, {"ADDRESS2", 'C', 30, 0, 0}, {"CITY", 'C', 25, 0, 0},
      {"AMOUNT", 'N', 10, 2, 0}, {"DUE", 'D', 8, 0, 0},       {"EMAIL", 'C', 40, 0, 0}};
  qd::Table::create(dir + "/CLIENTS.DBF", fields);
  auto t = qd::Table::open(dir + "/CLIENTS.DBF", qd::OpenMode::ReadWrite);
  for (int i = 1; i <= n; ++i) {
    const std::string s = std::to_string(i);
    t->append({{0, Value::chr("CLIENT NUMBER " + s)},
               {1, Value::chr(s + " HARBOR ROAD")},
               {2, Value::chr("")},
               {3, Value::chr("SALEM")},
               {4, Value::num(100 + i % 900, 10, 2)},
               {5, Value::date(2460000 + i % 300)},
               {6, Value::chr("client" + s + "@example.com")}});
  }
  t.reset();
  qd::Table::create(dir + "/FORM.DBF", {{"DESCRIPT", 'C', 50, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}});
  auto lib = qd::Table::open(dir + "/FORM.DBF", qd::OpenMode::ReadWrite);
  std::string d = "REMINDER";
  // Padded with blanks to the full width of DESCRIPT.
  d.resize(50, ' ');
  lib->append({{0, Value::chr(d)}, {1, Value::memo(formLetter())}});
}

// Times one whole run of the program, from before the fork until the child has been reaped. The
// arguments go straight to execv with no shell between, so the blanks, braces and angle brackets
// in them need no quoting.
double quilldocMs(const std::string& quilldoc, const std::string& dir, int port, const std::string& log) {
  std::filesystem::remove(log);
  const std::vector<std::string> args = {quilldoc,
                                         "mail",
                                         "CLIENTS",
                                         "--form",
                                         "reminder",
                                         "--to",
                                         "TRIM(EMAIL)",
                                         "--subject",
                                         "Your account, {TRIM(NAME)}",
                                         "--from",
                                         "Accounts <office@example.com>",
                                         "--smtp",
                                         "smtp://127.0.0.1:" + std::to_string(port),
                                         "--send",
                                         "--quiet",
                                         "--log",
                                         log};
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // CLIENTS is given without a folder, so the child moves to the tables first. It leaves by
    // _exit on failure, so that the parent's buffered output and exit handlers, copied by the
    // fork, are not run twice.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = msSince(t0);
  // Catches a child killed by a signal as well as a nonzero exit, including the 127 of a failed
  // chdir or execv.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "quilldoc mail failed (status %d)\n", status);
    std::exit(1);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_mail_send <quilldoc> <work-dir> [messages]\n");
    return 2;
  }
  const std::string quilldoc = argv[1];
  const std::string dir = std::string(argv[2]) + "/mail";
  const int n = argc > 3 ? std::atoi(argv[3]) : 2000;
  // Everything in the mail subfolder is deleted at the start of each run; the rest of the work
  // folder is left alone.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  makeFiles(dir, n);
  // Done before the sink starts its thread, as libcurl's global set-up is not thread-safe in every
  // build.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  SmtpSink sink;

  // The floor's message: the size of one of quilldoc's (its letter, headers and MIME parts).
  std::string message =
      "From: Accounts <office@example.com>\r\nTo: client@example.com\r\nSubject: Your account\r\n\r\n";
  while (message.size() < 1700) message += "Our records show a balance of 100.00 dollars on your account.\r\n";

  double floorBest = 1e30, diskBest = 1e30, shmBest = 1e30;
  const bool shm = std::filesystem::is_directory("/dev/shm");
  for (int round = 0; round < 3; ++round) {  // in turns, so each sees the machine as it is
    floorBest = std::min(floorBest, floorMs(sink.port(), n, message));
    diskBest = std::min(diskBest, quilldocMs(quilldoc, dir, sink.port(), dir + "/mail.log"));
    if (shm) {
      // The process id keeps benchmarks running at the same time from sharing a log.
      const std::string log = "/dev/shm/qd-bench-mail-" + std::to_string(::getpid()) + ".log";
      shmBest = std::min(shmBest, quilldocMs(quilldoc, dir, sink.port(), log));
      std::filesystem::remove(log);
    }
  }
  // Three rounds of three senders, or of two without /dev/shm: 2000 messages make 18000 or 12000.
  // A shortfall or surplus means the timings do not describe the same work, so no figures are
  // printed.
  const long expected = static_cast<long>(n) * (shm ? 9 : 6);
  if (sink.messages() != expected) {
    std::fprintf(stderr, "the sink took %ld messages, not %ld\n", sink.messages(), expected);
    return 1;
  }
  // 2000 messages in 500 ms give 4000 a second.
  auto rate = [&](double ms) { return n / (ms / 1000.0); };
  std::printf("mail     %d messages to a loopback SMTP sink, best of 3 (start-up included for quilldoc)\n", n);
  std::printf("floor    minimal libcurl sender, one connection      %8.0f messages/s\n", rate(floorBest));
  // The last figure divides times, not rates: 2.00x means quilldoc took twice as long as the
  // floor.
  std::printf("quilldoc mail --send, log on disk (a fdatasync each)  %8.0f messages/s  %.2fx the floor's time\n",
              rate(diskBest), diskBest / floorBest);
  if (shm)
    std::printf("quilldoc mail --send, log on /dev/shm                %8.0f messages/s  %.2fx the floor's time\n",
                rate(shmBest), shmBest / floorBest);
  curl_global_cleanup();
  return 0;
}
