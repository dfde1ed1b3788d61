/*
 * Pins down the exact texts and roundings with which counts, minutes and hours are shown. Tables
 * pair an input with its expected text, and the rounding functions are called directly at the
 * values where a step or a limit changes.
 */
#include "analysis/runs/formats/number_formats.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {
namespace {

// The general count is exact up to 19 and gets a tilde from 20 on, even where rounding changes
// nothing, as with 57. Larger counts are rounded, so 1,250 becomes ~1,300, while the source file
// count stays exact.
TEST(NumberFormatsTest, CountsOfFiles) {
  const struct {
    qint64 count;
    const char* files;
    const char* sourceFiles;
  } cases[] = {
      {0, "0 files", "0 source files"},
      {1, "1 file", "1 source file"},
      {2, "2 files", "2 source files"},
      {19, "19 files", "19 source files"},
      {20, "~20 files", "20 source files"},
      {57, "~57 files", "57 source files"},
      {240, "~240 files", "240 source files"},
      {1'234, "~1,200 files", "1,234 source files"},
      {1'250, "~1,300 files", "1,250 source files"},
      {99'999, "~100,000 files", "99,999 source files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(formatFileCount(c.count), QString::fromUtf8(c.files));
    EXPECT_EQ(formatSourceFileCount(c.count), QString::fromUtf8(c.sourceFiles));
  }
}

// The smallest qint64 has no positive counterpart in that type, so grouping must not simply negate
// it. For -999 no comma may follow the sign.
TEST(NumberFormatsTest, GroupsOfThousands) {
  const struct {
    qint64 number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1'000, "1,000"},
      {1'234'567, "1,234,567"},
      {-1'234, "-1,234"},
      {-999, "-999"},
      {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) EXPECT_EQ(groupThousands(c.number), QString::fromUtf8(c.text)) << c.number;
}

// Steps grow with the value: 22 components become 20 in steps of 5, 105 become 110 in steps of 10.
// Hours go from halves (1.25 to 1.5) to whole ones (3.5 to 4). Nothing rounds down to zero.
TEST(NumberFormatsTest, RoundingIsHalfAwayFromZero) {
  EXPECT_EQ(roundToStep(2.5, 1), 3);
  EXPECT_EQ(roundToStep(-2.5, 1), -3);
  EXPECT_EQ(roundToStep(12.5, 5), 15);
  EXPECT_EQ(roundComponentCount(0), 1);
  EXPECT_EQ(roundComponentCount(19), 19);
  EXPECT_EQ(roundComponentCount(22), 20);
  EXPECT_EQ(roundComponentCount(23), 25);
  EXPECT_EQ(roundComponentCount(105), 110);
  EXPECT_EQ(roundMinutes(0.2), 1);
  EXPECT_EQ(roundMinutes(9.5), 10);
  EXPECT_EQ(roundMinutes(12.5), 15);
  EXPECT_EQ(roundHours(0.2), 1);
  EXPECT_EQ(roundHours(1.25), 1.5);
  EXPECT_EQ(roundHours(2.8), 3);
  EXPECT_EQ(roundHours(3.5), 4);
  EXPECT_EQ(formatHours(2), QStringLiteral("2"));
  EXPECT_EQ(formatHours(1.5), QStringLiteral("1.5"));
  EXPECT_EQ(formatHours(24), QStringLiteral("24"));
}

} // namespace
} // namespace corvane
