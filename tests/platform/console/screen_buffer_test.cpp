// The cell buffer: layout, clipping, save/restore clamping and the CP437 glyphs.
#include "platform/console/screen_buffer.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/code_pages.h"

namespace qd {
namespace {

TEST(ScreenBuffer, CellsLieRowByRowCharacterThenAttribute) {
  ScreenBuffer s;
  EXPECT_EQ(s.ch(0, 0), ' ');
  EXPECT_EQ(s.attr(24, 79), 7);
  s.set(3, 5, 'X', 0x1E);
  EXPECT_EQ(s.ch(3, 5), 'X');
  EXPECT_EQ(s.attr(3, 5), 0x1E);
  // A saved region is its cells row by row, each character then attribute.
  s.set(3, 6, 'W', 0x70);
  s.set(4, 5, 'Z', 0x07);
  EXPECT_EQ(s.save(3, 5, 4, 6), std::string("X\x1EW\x70Z\x07 \x07", 8));
  // Outside the screen: reads give 0, writes do nothing.
  s.set(25, 0, 'Y', 1);
  s.set(-1, 3, 'Y', 1);
  s.setChar(0, 80, 'Y');
  EXPECT_EQ(s.ch(25, 0), 0);
  EXPECT_EQ(s.attr(0, -1), 0);
  for (int i = 0; i < kScreenBytes; i += 2) EXPECT_NE(s.bytes()[i], 'Y');
}

TEST(ScreenBuffer, WriteAndClearAreClipped) {
  ScreenBuffer s;
  s.write(1, 76, "ABCDEFG", 0x17);  // runs off the row: clipped, not wrapped
  EXPECT_EQ(s.rowText(1).substr(76), "ABCD");
  EXPECT_EQ(s.ch(2, 0), ' ');
  s.write(2, -2, "xyz", 0x17);
  EXPECT_EQ(s.ch(2, 0), 'z');
  s.write(-1, 0, "no", 7);
  s.write(25, 0, "no", 7);
  // The rectangle is cut to rows 0 to 24 and columns 78 to 79. Clearing also blanks the
  // characters, so the C written at (1, 78) is gone, while column 77 keeps attribute 7.
  s.clear(-5, 78, 30, 200, 0x70);
  EXPECT_EQ(s.attr(0, 78), 0x70);
  EXPECT_EQ(s.attr(24, 79), 0x70);
  EXPECT_EQ(s.attr(24, 77), 7);
  EXPECT_EQ(s.ch(1, 78), ' ');
}

TEST(ScreenBuffer, SaveRestoreClampTheirCoordinates) {
  struct Case {
    int t, l, b, r;
    int rows, cols, top, left;
  };
  const Case cases[] = {
      {0, 0, 24, 79, 25, 80, 0, 0},   {-3, -1, 1, 1, 2, 2, 0, 0},  // negative as 0
      {23, 78, 30, 90, 2, 2, 23, 78},                              // past the screen as row 24 / column 79
      {5, 10, 2, 4, 1, 1, 5, 10},                                  // bottom above top, right left of left
      {11, 41, 13, 39, 3, 1, 11, 41},                              // a shrinking window's last step: one column
  };
  for (const Case& c : cases) {
    ScreenBuffer s;
    for (int r = 0; r < kRows; ++r)
      for (int k = 0; k < kCols; ++k)
        s.set(r, k, static_cast<std::uint8_t>('A' + (r + k) % 26), static_cast<std::uint8_t>(r));
    std::string saved = s.save(c.t, c.l, c.b, c.r);
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(c.rows * c.cols * 2)) << c.t << "," << c.l;
    EXPECT_EQ(static_cast<std::uint8_t>(saved[0]), s.ch(c.top, c.left));
    EXPECT_EQ(static_cast<std::uint8_t>(saved[1]), s.attr(c.top, c.left));
    ScreenBuffer blank;
    blank.restore(c.t, c.l, c.b, c.r, saved);
    EXPECT_EQ(blank.save(c.t, c.l, c.b, c.r), saved);
    EXPECT_EQ(blank.ch(c.top, c.left), s.ch(c.top, c.left));
  }
}

TEST(ScreenBuffer, RestoreOfAShortTextStopsWhereItEnds) {
  ScreenBuffer s;
  s.restore(0, 0, 0, 79,
            std::string("a\x01"
                        "b\x02"
                        "c",
                        5));  // the odd byte is dropped
  EXPECT_EQ(s.ch(0, 0), 'a');
  EXPECT_EQ(s.attr(0, 1), 2);
  EXPECT_EQ(s.ch(0, 2), ' ');
  EXPECT_EQ(s.attr(0, 2), 7);
}

TEST(Cp437, GlyphsOfTheScreen) {
  struct Case {
    int byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0, " "},   {1, "☺"},   {3, "♥"},   {7, "•"},   {10, "◙"},  {24, "↑"},  {25, "↓"},  {26, "→"},       {27, "←"},
      {31, "▼"},  {127, "⌂"}, {174, "«"}, {175, "»"}, {176, "░"}, {177, "▒"}, {178, "▓"}, {179, "│"},      {196, "─"},
      {201, "╔"}, {218, "┌"}, {221, "▌"}, {219, "█"}, {251, "√"}, {130, "é"}, {225, "ß"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << c.byte;
  }
}

TEST(Cp437, EveryByteHasItsOwnCharacterAndConvertsBack) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows as a space, the same character as byte 32, and could not
  // convert back.
  for (int b = 1; b < 256; ++b) {
    char32_t cp = cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "duplicate glyph for byte " << b;
    if (b >= 32) {
      EXPECT_EQ(unicodeToCp437(cp), b) << b;
      EXPECT_GE(cp, 0x20u) << "byte " << b << " shown as a control character";
    } else {
      EXPECT_GE(cp, 0x80u) << "byte " << b << " shown as a control character";
      EXPECT_EQ(unicodeToCp437(cp), b) << b;
    }
  }
  // Control codes in text keep their byte.
  EXPECT_EQ(unicodeToCp437(U'\r'), 13);
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);  // € has no byte
}

TEST(Cp437, Utf8TextToCp437DropsWhatHasNoByte) {
  EXPECT_EQ(utf8ToCp437("Gr\xC3\xBC\xC3\x9F"
                        "e \xE2\x82\xAC"
                        "5\r\n"),
            "Gr\x81\xE1"
            "e 5\r\n");
  EXPECT_EQ(utf8ToCp437("\xC2\xAB"
                        "NAME\xC2\xBB"),
            "\xAE"
            "NAME\xAF");
  EXPECT_EQ(utf8ToCp437("a\x80"
                        "b\xC3"),
            "ab");  // malformed sequences are skipped
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(utf8ToCp437(cp437ToUtf8(all)), all);
}

TEST(ScreenBuffer, RowTextIsUtf8OfEveryCell) {
  ScreenBuffer s;
  s.write(4, 0,
          "\xDA\xC4\xBF"
          "ab",
          7);
  std::string row = s.rowText(4);
  EXPECT_EQ(row.substr(0, 11), "┌─┐ab");
  EXPECT_EQ(row.size(), 9u + 2u + 75u);
  EXPECT_EQ(s.rowText(25), "");
}

// Cells of characters code page 437 lacks: shown as themselves, read as
// their substitute bytes, carried exactly through save and restore after
// the region's bytes, which keep their layout.
TEST(ScreenBuffer, CellsBeyondCodePage437KeepTheirCharacters) {
  const CodePage cp1251 = *CodePage::load(1251);
  ScreenBuffer s;
  EXPECT_EQ(s.writeText(2, 10, "\xC8\xC2\xC0\xCD \x88 \xE9", 0x1E, cp1251), 8);  // ИВАН € й
  EXPECT_EQ(s.rowText(2).substr(10, 15), "ИВАН € й");
  EXPECT_EQ(s.ch(2, 10), '?');  // what code reading bytes sees
  EXPECT_EQ(s.ch(2, 15), 'E');
  EXPECT_EQ(s.attr(2, 10), 0x1E);

  const ScreenBuffer plain;
  EXPECT_EQ(plain.save(2, 0, 3, 79).size(), 2u * 160) << "code page 437 cells: bytes alone";
  const std::string saved = s.save(1, 9, 3, 20);
  EXPECT_EQ(saved.size(), 3u * 12 * 2 + ScreenBuffer::kCodePointsMark.size() + 6 * 6);
  EXPECT_EQ(saved.substr(0, 3 * 12 * 2), ScreenBuffer(s).save(1, 9, 3, 20).substr(0, 72));

  ScreenBuffer copy;
  copy.restore(1, 9, 3, 20, saved);
  EXPECT_EQ(copy.rowText(2), s.rowText(2));
  copy.restore(1, 9, 3, 20, plain.save(1, 9, 3, 20));  // restoring plain cells takes them away
  EXPECT_EQ(copy.rowText(2), plain.rowText(2));

  // Writers of bytes take a cell's character away; a scroll moves it.
  s.write(2, 10, "A", 7);
  EXPECT_EQ(s.rowText(2).substr(10, 7), "AВАН");
  s.dropCodePoints(2, 11, 1);
  EXPECT_EQ(s.rowText(2).substr(10, 6), "A?АН");
  s.scrollCodePoints(1);
  EXPECT_EQ(s.codePoint(1, 12), U'А');
  EXPECT_EQ(s.codePoint(2, 12), cp437ToUnicode(s.ch(2, 12)));

  const CodePage utf8 = *CodePage::load(kUtf8CodePage);
  EXPECT_EQ(s.writeText(5, 0,
                        "\xC5\x81\xC3\xB3"
                        "d\xC5\xBA \xCE\xA9",
                        7, utf8),
            6);  // a cell a character
  EXPECT_EQ(s.rowText(5).substr(0, 10), "Łódź Ω");
}

}  // namespace
}  // namespace qd
