// Benchmark: a print run to a file. Every record of the mailing table (made
// by bench_make_letters_table, 100,000 records) gets the 20-line form letter
// below, with six placeholders (one proper-case), merged at width 80 by the
// program's letter formatter (placeholders compiled once per run) into one
// buffer kept for the run, written through the console's line output with
// the alternate file on (the letters pass over the headless screen as they
// do in the program) and followed by five line breaks: the letter loop of the print run over all records. (The
// print run itself asks for at most 9999 letters; the loop here is its loop
// with a larger count.) Beside it, in the same run, the same merge scripted
// with python3-dbfread, and the floor: the same number of bytes written to a
// file. The two files must be identical (exit 1 if not).
// Goal: at least 30x faster than the script.
//
//   bench_print_letters <table.dbf> <peers-dir> <work-dir>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "form_letter.h"
#include "merge/letter_formatter.h"
#include "platform/runtime/runtime.h"

namespace {

constexpr int kWidth = 80;

// Compares two files in chunks; -1 when identical, else the first offset
// that differs.
long long firstDifference(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 16), bb(1 << 16);
  long long offset = 0;
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    const auto na = fa.gcount(), nb = fb.gcount();
    const auto n = std::min(na, nb);
    for (std::streamsize i = 0; i < n; ++i)
      if (ba[static_cast<std::size_t>(i)] != bb[static_cast<std::size_t>(i)]) return offset + i;
    if (na != nb) return offset + n;
    if (na == 0) return -1;
    offset += na;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qd::bench;
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <table.dbf> <peers-dir> <work-dir>\n", argv[0]);
    return 2;
  }
  const std::string table = argv[1], peers = argv[2], dir = argv[3];
  const std::string formPath = dir + "/FORM.TXT", ours = dir + "/QUILLDOC.PRN", theirs = dir + "/PEER.PRN";
  const std::string form = formLetter();
  std::ofstream(formPath, std::ios::binary).write(form.data(), static_cast<std::streamsize>(form.size()));

  TimingTerminal term;
  qd::Runtime rt(term, "/dev/null");
  rt.areas.use(table);
  qd::Table& data = *rt.areas.table();
  const double rssBefore = peakRssMb();
  // Each run on a disk with nothing left to write back from earlier runs
  // (that would be timed with whatever runs next), as for the floor. The
  // best of all: half the runs before the script's, half after it, and the
  // floor's beside them, so a spell of a slower machine (seen here lasting
  // a second or two) is not all that is measured.
  constexpr int kRuns = 3;  // a batch
  long letters = 0;
  double oursMs = 0, floorMs = 0;
  CpuTime oursCpu;
  long long outBytes = 0;
  int runsDone = 0;
  auto batch = [&] {
    for (int run = 0; run < kRuns; ++run, ++runsDone) {
      std::remove(ours.c_str());
      ::sync();
      const CpuTime cpu0 = cpuTime();
      const auto t0 = Clock::now();
      letters = 0;
      {
        qd::LetterFormatter fmt(rt);
        std::string letter;
        rt.output.setAlternate(ours);
        rt.settings.set(qd::Setting::Alternate, true);
        for (data.goTop(); !data.eof(); data.skip(1), ++letters) {
          letter.clear();
          fmt.merge(form, kWidth, letter);
          if (!letter.empty()) rt.output.qqout(letter);
          rt.output.qqout("\r\n\r\n\r\n\r\n\r\n");  // the print run's five line ends
        }
        rt.settings.set(qd::Setting::Alternate, false);
        rt.output.closeAlternate();
      }
      const double ms = msSince(t0);
      const CpuTime cpu1 = cpuTime();
      if (runsDone == 0 || ms < oursMs) {
        oursMs = ms;
        oursCpu = {cpu1.user - cpu0.user, cpu1.system - cpu0.system};
      }
      outBytes = fileSize(ours);
      ::sync();
      const double fms = writeFloor(dir + "/FLOOR.PRN", outBytes);
      if (runsDone == 0 || fms < floorMs) floorMs = fms;
    }
    ::sync();
  };
  batch();
  const auto w = runPeer(peers + "/merge_dbfread.py", {table, formPath, std::to_string(kWidth), theirs});
  batch();
  const double rssAfter = peakRssMb();

  std::printf("table    %s: %ld letters of a 20-line form, six placeholders (one proper-case), width %d\n",
              table.c_str(), letters, kWidth);
  std::printf("floor    the same bytes written        %9.1f ms %7.2f us/letter  %lld bytes\n", floorMs,
              floorMs * 1000.0 / static_cast<double>(letters), outBytes);
  std::printf("quilldoc merge to a file              %9.1f ms %7.2f us/letter  %lld bytes\n", oursMs,
              oursMs * 1000.0 / static_cast<double>(letters), outBytes);
  std::printf("cpu      quilldoc %.1f ms in the program, %.1f ms in the kernel (best of %d runs, as the floor)\n",
              oursCpu.user, oursCpu.system, runsDone);
  if (w.size() < 2) {
    std::printf("dbfread  (could not run merge_dbfread.py)\n");
    return 1;
  }
  const double peerMs = std::atof(w[1].c_str()) * 1000.0;
  std::printf("dbfread  merge_dbfread.py             %9.1f ms %7.2f us/letter  %lld bytes\n", peerMs,
              peerMs * 1000.0 / static_cast<double>(letters), fileSize(theirs));
  const long long diff = firstDifference(ours, theirs);
  std::printf("output   %s\n", diff < 0 ? "identical" : ("DIFFERENT from byte " + std::to_string(diff)).c_str());
  std::printf("ratio    dbfread/quilldoc %.1fx (goal >= 30x), quilldoc/floor %.1fx\n", peerMs / oursMs,
              oursMs / floorMs);
  std::printf("memory   peak RSS %.1f MB after opening, %.1f MB after the run\n", rssBefore, rssAfter);
  std::remove(theirs.c_str());
  std::remove(ours.c_str());
  return diff < 0 ? 0 : 1;
}
