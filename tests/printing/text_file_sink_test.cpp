// The text file sink with letters merged straight into its buffer: each
// letter still whole when echoed after put(), the file byte for byte the
// letters and their ends whichever way each letter came (merged in place or
// handed over, as an edited letter is), across the buffer's writes.
#include <gtest/gtest.h>

#include <string>

#include "file_bytes.h"
#include "printing/letter_ends.h"
#include "printing/letter_sink.h"
#include "scratch_dir.h"

namespace qd::printing {
namespace {

TEST(TextFileSinkTest, LettersMergedIntoTheBufferOrHandedOverAreWrittenInOrder) {
  test::ScratchDir dir;
  const std::string path = dir / "LETTERS.PRN";
  auto sink = makeTextFileSink(path, TextEncoding::Cp437);
  std::string expected;
  // Enough letters for several of the buffer's writes; every seventh one
  // handed over from outside the buffer, every eleventh empty.
  for (int i = 0; i < 400; ++i) {
    std::string text = i % 11 == 0
                           ? std::string()
                           : "\r\nLetter " + std::to_string(i) + std::string(1500, static_cast<char>('a' + i % 26));
    Letter letter{static_cast<std::uint32_t>(i + 1), {}, {}};
    std::string outside;
    if (i % 7 == 0) {
      outside = text;
      letter.text = outside;
    } else {
      std::string* target = sink->mergeTarget();
      ASSERT_NE(target, nullptr);
      const std::size_t start = target->size();
      target->append(text);
      letter.text = std::string_view(*target).substr(start);
    }
    sink->put(letter);
    EXPECT_EQ(letter.text, text) << "the letter as the echo gets it, letter " << i;
    if (i % 5 != 0) sink->settle();  // a caller that does not settle loses nothing either
    expected += text;
    expected += kFileLetterEnd;
  }
  sink->finish();
  EXPECT_EQ(test::readFile(path), expected);
}

TEST(TextFileSinkTest, AFileInUtf8OrStandardOutputOffersNoBuffer) {
  test::ScratchDir dir;
  EXPECT_EQ(makeTextFileSink(dir / "U.PRN", TextEncoding::Utf8)->mergeTarget(), nullptr);
  EXPECT_EQ(makeTextFileSink("-", TextEncoding::Cp437)->mergeTarget(), nullptr);
}

}  // namespace
}  // namespace qd::printing
