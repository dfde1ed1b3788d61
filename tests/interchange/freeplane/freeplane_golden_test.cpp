#include "interchange/freeplane/freeplane_writer.h"
#include "rich_map.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The expected files were written from the value tables; after an intended change of the format,
// CORVANE_REGENERATE_GOLDEN=1 rewrites them from the writer, to be read over before committing.
QString expectedPath(const QString& sheetId) {
  return QStringLiteral(CORVANE_FREEPLANE_TEST_DATA "/rich_map/") + sheetId + QStringLiteral(".mm");
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

class FreeplaneGoldenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FreeplaneGoldenTest, EverySheetOfTheRichMapIsWrittenByteForByte) {
  const QString sheetId = QString::fromLatin1(GetParam());
  const QByteArray written = writeFreeplaneSheet(test::richThreeSheetMap(), sheetId).toUtf8();
  if (qEnvironmentVariableIsSet("CORVANE_REGENERATE_GOLDEN")) {
    QFile file(expectedPath(sheetId));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(written);
  }
  EXPECT_EQ(written.toStdString(), readFile(expectedPath(sheetId)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(RichMap, FreeplaneGoldenTest, ::testing::Values("s1", "s2", "s3"));

} // namespace
} // namespace corvane
