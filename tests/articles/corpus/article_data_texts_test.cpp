/*
 * Fixes the exact wording shown for article data: byte sizes, cap choices, the status line after a
 * check and the network use note. Each text function is called directly with fixed input, so no
 * store or server is involved.
 */
#include "app/log/time_text.h"
#include "articles/corpus/article_data_texts.h"
#include "articles/store/article_data_host.h"

#include <gtest/gtest.h>

namespace corvane::articles {
namespace {

TEST(ArticleDataTextsTest, ByteSizesStepBy1024AndStopAtMegabytes) {
  // The unit is chosen before rounding, so 1,048,575 bytes, one short of a megabyte, reads "1024.0
  // KB". There is no gigabyte step, and 3 GB reads "3072.0 MB". Zero has its own word, and plain
  // bytes carry no decimal.
  const QList<std::pair<qint64, const char*>> cases = {
      {0, "nothing"},
      {1, "1 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1'048'575, "1024.0 KB"},
      {1'048'576, "1.0 MB"},
      {314'572'800, "300.0 MB"},
      {3LL * 1024 * 1024 * 1024, "3072.0 MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatByteSize(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(ArticleDataTextsTest, CapChoicesAreLabelledInWholeMegabytesOrGigabytes) {
  QStringList labels;
  for (qint64 cap : kCapChoices) labels << capChoiceLabel(cap);
  // Unlike formatByteSize, these labels do step up to gigabytes. The order is that of kCapChoices,
  // so adding or moving a choice changes this list.
  EXPECT_EQ(labels, (QStringList{"150 MB", "500 MB", "1 GB", "2 GB"}));
}

TEST(ArticleDataTextsTest, TheStatusLineSaysWhatTheLastLookFound) {
  const QDateTime checked(QDate(2026, 12, 31), QTime(9, 5));
  const QString time = formatClockTime(checked);
  // The expected lines below spell out 09:05, so a different clock format stops the test here
  // instead of failing every case.
  ASSERT_EQ(time, QStringLiteral("09:05"));
  struct Case {
    std::optional<CorpusFailure> failure;
    std::optional<QString> version;
    QString line;
  };
  // The failures fall into three groups: tooNew ignores both time and version; offline, http and
  // cancelled read as unreachable; format and integrity read as unreadable. In the last two groups
  // a known version adds "; using ..." with its text unchanged, as with "v3". Without a failure
  // the version is simply left out when unknown.
  const QList<Case> cases = {
      {std::nullopt, QStringLiteral("2026.12.01"), QStringLiteral("Article data 2026.12.01, checked 09:05.")},
      {std::nullopt, std::nullopt, QStringLiteral("Article data checked 09:05.")},
      {CorpusFailure::tooNew, QStringLiteral("2026.12.01"), QStringLiteral("Newer article data needs a newer version of the app.")},
      {CorpusFailure::tooNew, std::nullopt, QStringLiteral("Newer article data needs a newer version of the app.")},
      {CorpusFailure::offline, std::nullopt, QStringLiteral("Could not reach Paperwick at 09:05.")},
      {CorpusFailure::offline, QStringLiteral("2026.11.01"), QStringLiteral("Could not reach Paperwick at 09:05; using 2026.11.01.")},
      {CorpusFailure::http, std::nullopt, QStringLiteral("Could not reach Paperwick at 09:05.")},
      {CorpusFailure::http, QStringLiteral("v3"), QStringLiteral("Could not reach Paperwick at 09:05; using v3.")},
      {CorpusFailure::cancelled, std::nullopt, QStringLiteral("Could not reach Paperwick at 09:05.")},
      {CorpusFailure::cancelled, QStringLiteral("v3"), QStringLiteral("Could not reach Paperwick at 09:05; using v3.")},
      {CorpusFailure::format, std::nullopt, QStringLiteral("The article data could not be read at 09:05.")},
      {CorpusFailure::format, QStringLiteral("v3"), QStringLiteral("The article data could not be read at 09:05; using v3.")},
      {CorpusFailure::integrity, std::nullopt, QStringLiteral("The article data could not be read at 09:05.")},
      {CorpusFailure::integrity, QStringLiteral("v3"), QStringLiteral("The article data could not be read at 09:05; using v3.")},
  };
  for (const Case& c : cases) {
    // The argument takes time, version, failure, while Case lists the failure first.
    EXPECT_EQ(articleStatusLine({checked, c.version, c.failure}), c.line)
        << (c.failure ? enumName(*c.failure).toStdString() : "none") << " " << c.version.value_or("-").toStdString();
  }
}

TEST(ArticleDataTextsTest, TheNetworkUseNamesTheDownloadHostAndNoOther) {
  const QStringList lines = networkUseLines();
  // The count is part of the promise: a second line would mean that another host is contacted.
  ASSERT_EQ(lines.size(), 1);
  // Built from the same constant, so the expectation follows a change of host.
  EXPECT_EQ(lines[0], QStringLiteral("Downloads files from ") + QLatin1String(kArticleDataHost) + u'.');
}

} // namespace
} // namespace corvane::articles
