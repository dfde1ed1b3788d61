/*
 * Pins down the text forms of CorpusException: the kind, with the HTTP status added if there is
 * one.
 */
#include "articles/store/corpus_exception.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CorpusExceptionTest, TheTextFormNamesTheKindAndTheStatusOnly) {
  EXPECT_EQ(CorpusException(CorpusFailure::http, 404).text(), "CorpusException(http 404)");
  EXPECT_EQ(CorpusException(CorpusFailure::tooNew).text(), "CorpusException(tooNew)");
  EXPECT_EQ(errorText(std::make_exception_ptr(CorpusException(CorpusFailure::offline))), "CorpusException(offline)");
  EXPECT_EQ(CorpusException(CorpusFailure::http, 503).detail(), "503");
  QStringList names;
  // Walks the kinds by number, so it relies on cancelled being the last one. A kind added after it
  // would go unchecked.
  for (int kind = 0; kind <= int(CorpusFailure::cancelled); ++kind) names << enumName(CorpusFailure(kind));
  EXPECT_EQ(names, (QStringList{"notUsedYet", "disabled", "offline", "tooNew", "format", "http", "integrity", "cancelled"}));
}

} // namespace
} // namespace corvane
