/*
 * Checks which release notes are chosen for a version, using small note files written to a
 * temporary assets folder, and that the real assets hold notes for the version being built.
 */
#include "app/updates/release_notes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

void writeNotes(const QString& assets, const QString& version, const QByteArray& text) {
  QDir().mkpath(assets + "/docs/releases");
  QFile file(assets + "/docs/releases/v" + version + ".md");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(ReleaseNotesTest, ExactVersionThenNewestNotNewer) {
  QTemporaryDir assets;
  // The file starts with a UTF-8 byte order mark, which must not reach the returned text.
  writeNotes(assets.path(), "2.2.1", "\xEF\xBB\xBF# 2.2.1\nFixes.");
  writeNotes(assets.path(), "2.4.0", "# 2.4.0");
  writeNotes(assets.path(), "2.0.0", "# 2.0.0");
  writeNotes(assets.path(), "2.3.1", "   \n");
  // 2.4.0 and 2.3.1 are newer than 2.3.0-test.4, so 2.2.1 is the nearest below.
  EXPECT_EQ(loadCurrentReleaseNotes(assets.path(), "2.3.0-test.4"), (ReleaseNotes{"2.2.1", "# 2.2.1\nFixes."}));
  EXPECT_EQ(loadCurrentReleaseNotes(assets.path(), "2.4.0+7"), (ReleaseNotes{"2.4.0", "# 2.4.0"}));
  // The 2.3.1 file is blank and must not count as notes.
  EXPECT_FALSE(loadCurrentReleaseNotes(assets.path(), "2.3.1").has_value() &&
               loadCurrentReleaseNotes(assets.path(), "2.3.1")->version == "2.3.1");
  EXPECT_FALSE(loadCurrentReleaseNotes(assets.path(), "1.0.0").has_value());
  EXPECT_FALSE(loadCurrentReleaseNotes(assets.path(), "dev").has_value());
}

TEST(ReleaseNotesTest, ThisBuildShipsNotesForItsVersion) {
  const auto notes = loadCurrentReleaseNotes(QStringLiteral(CORVANE_TEST_ASSETS_DIR), QStringLiteral(CORVANE_TEST_VERSION));
  ASSERT_TRUE(notes.has_value());
  // A fallback to older notes fails here, so raising the version requires a new notes file.
  EXPECT_EQ(notes->version, QStringLiteral(CORVANE_TEST_VERSION));
}

} // namespace
} // namespace corvane
