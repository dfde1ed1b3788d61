/*
 * Turns a stored exception into one sentence for the user, by rethrowing it and sorting it by type
 * and failure kind.
 */
#include "articles/ui/find_papers_error_text.h"

#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "articles/store/article_data_host.h"
#include "articles/store/corpus_exception.h"

namespace corvane {

QString findPapersErrorText(const std::exception_ptr& error) {
  try {
    // The pointer must not be null: rethrowing a null exception_ptr is undefined behaviour.
    std::rethrow_exception(error);
  } catch (const CorpusException& corpus) {
    switch (corpus.failure()) {
      case CorpusFailure::offline:
      case CorpusFailure::http:
        return QStringLiteral("Could not reach ") + QLatin1String(kArticleDataHost) + QLatin1Char('.');
      case CorpusFailure::tooNew:
        return QStringLiteral("Newer article data needs a newer version of the app.");
      // Other corpus failures get the general sentence at the end, without a log entry.
      default:
        break;
    }
  } catch (...) {
    Log::warn(QStringLiteral("[corpus] find papers failed"), {ErrorKindLogField(QStringLiteral("err"), error)});
  }
  return QStringLiteral("The article data could not be read.");
}

} // namespace corvane
