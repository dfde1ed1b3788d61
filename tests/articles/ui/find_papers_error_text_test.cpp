/*
 * Checks which text an exception from a search turns into and what reaches the log on the way.
 * Corpus failures are told apart by kind and leave the log alone; another exception gets the
 * general unreadable text and one log line. Both tests compare with the log as it was before the
 * call, since it can already hold earlier lines.
 */
#include "articles/store/article_data_host.h"
#include "articles/store/corpus_exception.h"
#include "articles/ui/find_papers_error_text.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace {

const QString kUnreachable = QStringLiteral("Could not reach ") + QLatin1String(kArticleDataHost) + QLatin1Char('.');
const QString kUnreadable = QStringLiteral("The article data could not be read.");

TEST(FindPapersErrorTextTest, EachCorpusFailureHasItsText) {
  // The constant is built from the host name the app uses, so this comparison with the written-out
  // text is what notices a changed host.
  EXPECT_EQ(kUnreachable, QStringLiteral("Could not reach paperwick.corvane.app."));
  // Several kinds share a text: an HTTP 503 reads the same as being offline, and the status number
  // is not shown.
  const struct {
    CorpusFailure failure;
    std::optional<int> status;
    QString text;
  } cases[] = {
      {CorpusFailure::offline, std::nullopt, kUnreachable},
      {CorpusFailure::http, 503, kUnreachable},
      {CorpusFailure::tooNew, std::nullopt, QStringLiteral("Newer article data needs a newer version of the app.")},
      {CorpusFailure::format, std::nullopt, kUnreadable},
      {CorpusFailure::integrity, std::nullopt, kUnreadable},
      {CorpusFailure::disabled, std::nullopt, kUnreadable},
  };
  const QString before = test::capturedLog();
  for (const auto& entry : cases) {
    SCOPED_TRACE(enumName(entry.failure).toStdString());
    EXPECT_EQ(findPapersErrorText(std::make_exception_ptr(CorpusException(entry.failure, entry.status))), entry.text);
  }
  EXPECT_EQ(test::capturedLog(), before) << "the article data's own failures are not logged here";
}

TEST(FindPapersErrorTextTest, AnotherErrorIsLoggedOnceWithItsKindOnly) {
  const qsizetype before = test::capturedLog().size();
  EXPECT_EQ(findPapersErrorText(std::make_exception_ptr(std::runtime_error("secret detail"))), kUnreadable);
  const QString written = test::capturedLog().mid(before);
  EXPECT_EQ(written.count(QStringLiteral("[corpus] find papers failed")), 1) << written.toStdString();
  // An exception's message may carry private details, so the log line may tell the kind of error
  // but not "secret detail".
  EXPECT_FALSE(written.contains(QStringLiteral("secret detail"))) << written.toStdString();
}

} // namespace
} // namespace corvane
