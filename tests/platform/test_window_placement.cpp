#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "test_util.h"
#include "window_placement.h"

TEST(WindowPlacement, FileNamedAfterProgramUpToFirstDotAndForm) {
  EXPECT_EQ(PlacementFileName("/l/PC1/", "/opt/zarn/zarn", "FormUzeno"),
            "/l/PC1/zarn_FormUzeno.WXY");
  EXPECT_EQ(PlacementFileName("/l/", "/opt/a.b/zarn.old.1", "FormFej"), "/l/zarn_FormFej.WXY");
}

TEST(WindowPlacement, WritesFiveLinesCrLfAndReadsThemBack) {
  QTemporaryDir dir;
  const QString file = dir.filePath("zarn_FormFej.WXY");
  WritePlacement(file, {10, -20, 300, 200, true});
  EXPECT_EQ(ReadFileBytes(file), QByteArray("10\r\n-20\r\n300\r\n200\r\n1\r\n"));
  const auto p = ReadPlacement(file);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Top, 10);
  EXPECT_EQ(p->Left, -20);
  EXPECT_EQ(p->Width, 300);
  EXPECT_EQ(p->Height, 200);
  EXPECT_TRUE(p->Maximized);
}

TEST(WindowPlacement, UnreadableFilesAreIgnored) {
  QTemporaryDir dir;
  const QString file = dir.filePath("x.WXY");
  EXPECT_FALSE(ReadPlacement(file));
  EXPECT_FALSE(QFile::exists(file)) << "reading must not create the file";
  const struct {
    QByteArray bytes;
    bool readable;
    bool maximized;
  } cases[] = {
      {"1\n2\n3\n4\n", true, false},  // four lines: not maximised
      {"1\r\n2\r\n3\r\n4\r\n0\r\n", true, false},
      {"1\n2\n3\n4\n2\n", true, true},  // any fifth value but 0 is maximised
      {"1\n2\n3\n", false, false},      // too short
      {"1\nx\n3\n4\n", false, false},   // not a number
      {"1\n\n3\n4\n", false, false},    // empty line
      {"\x01\x02garbage", false, false},
      {"", false, false},
      {"1\n2\n3\n4\nmax\n", false, false},
  };
  for (const auto& c : cases) {
    WriteFileBytes(file, c.bytes);
    const auto p = ReadPlacement(file);
    EXPECT_EQ(bool(p), c.readable) << c.bytes.toStdString();
    if (p) {
      EXPECT_EQ(p->Maximized, c.maximized) << c.bytes.toStdString();
    }
  }
}

TEST(WindowPlacement, SavedSizeNeverShrinksTheDesign) {
  const QRect designed(0, 0, 400, 300);
  EXPECT_EQ(ApplyPlacement(designed, {50, 60, 350, 500, false}), QRect(60, 50, 400, 500));
  EXPECT_EQ(ApplyPlacement(designed, {50, 60, 500, 100, false}), QRect(60, 50, 500, 300));
}

// The whole frame on the available area, which need not begin at 0,0 (a panel above, a second
// screen to the right).
TEST(WindowPlacement, FitsTheWholeFrameOnTheAvailableArea) {
  const QMargins frame(4, 30, 4, 4);
  const QRect screen(0, 0, 1024, 768);
  const QRect second(1280, 24, 1024, 744);  // beside a first screen, a panel at its top
  const struct {
    QRect form;
    QRect available;
    QRect expected;
  } cases[] = {
      {{100, 100, 400, 300}, screen, {100, 100, 400, 300}},    // already on screen
      {{900, 700, 400, 300}, screen, {616, 434, 400, 300}},    // beyond the right and bottom
      {{-50, -10, 400, 300}, screen, {0, 0, 400, 300}},        // beyond the left and top
      {{40, 742, 1280, 593}, screen, {0, 141, 1016, 593}},     // wider, below the edge
      {{3000, 3000, 2000, 900}, screen, {0, 0, 1016, 734}},    // larger every way, far off
      {{100, 100, 400, 300}, second, {1280, 100, 400, 300}},   // on the first screen
      {{1300, 0, 400, 300}, second, {1300, 24, 400, 300}},     // under the panel
      {{2000, 600, 400, 300}, second, {1896, 434, 400, 300}},  // beyond the second's corner
  };
  for (const auto& c : cases) {
    const QRect fitted = FitOnScreen(c.form, frame, c.available);
    EXPECT_EQ(fitted, c.expected) << c.form.x() << "," << c.form.y();
    // The position is the frame's; the frame reaches the margins beyond the form's size.
    EXPECT_TRUE(c.available.contains(QRect(fitted.topLeft(), fitted.size().grownBy(frame))))
        << c.form.x();
  }
  // No frame at all (a window not yet framed, a borderless one): the form itself fits.
  EXPECT_EQ(FitOnScreen({900, 700, 400, 300}, {}, screen), QRect(624, 468, 400, 300));
}
