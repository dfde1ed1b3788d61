#include "runtimes/byte_size_text.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(RuntimesByteSize, DecimalUnitsWithTrimmedDecimals) {
  const std::vector<std::pair<qint64, QString>> cases{
      {0, QStringLiteral("0 B")},
      {999, QStringLiteral("999 B")},
      {1000, QStringLiteral("1 KB")},
      {1'500'000, QStringLiteral("1.5 MB")},
      // Rounded to two decimals within the unit, never carried to the next one.
      {999'999, QStringLiteral("1000 KB")},
      {1'000'000, QStringLiteral("1 MB")},
      {1'234'567, QStringLiteral("1.23 MB")},
      {1'200'000, QStringLiteral("1.2 MB")},
      {4'680'000'000, QStringLiteral("4.68 GB")},
      {2'000'000'000'000, QStringLiteral("2 TB")},
      // Terabytes are the largest unit: the number grows instead.
      {5'000'000'000'000'000, QStringLiteral("5000 TB")},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(runtimes::formatByteSize(bytes), text) << bytes;
}

TEST(RuntimesByteSize, NoneForUnknownOrNegative) {
  EXPECT_EQ(runtimes::formatByteSize(std::nullopt), std::nullopt);
  EXPECT_EQ(runtimes::formatByteSize(-1), std::nullopt);
}
