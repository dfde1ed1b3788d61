/*
 * Gives a corpus failure its text. kindAndStatus joins the failure's name and the optional status
 * code into the message handed to AppError, and text() puts the type name around that message.
 */
#include "articles/store/corpus_exception.h"

namespace corvane {

QString enumName(CorpusFailure failure) {
  // There is no default case, so compilers that check enum switches can warn when a new failure
  // has no name here.
  switch (failure) {
    case CorpusFailure::notUsedYet: return QStringLiteral("notUsedYet");
    case CorpusFailure::disabled: return QStringLiteral("disabled");
    case CorpusFailure::offline: return QStringLiteral("offline");
    case CorpusFailure::tooNew: return QStringLiteral("tooNew");
    case CorpusFailure::format: return QStringLiteral("format");
    case CorpusFailure::http: return QStringLiteral("http");
    case CorpusFailure::integrity: return QStringLiteral("integrity");
    case CorpusFailure::cancelled: return QStringLiteral("cancelled");
  }
  return {};
}

namespace {

QString kindAndStatus(CorpusFailure failure, std::optional<int> status) {
  // With 404, `http` becomes "http 404"; without a status, `offline` stays "offline".
  return status ? enumName(failure) + u' ' + QString::number(*status) : enumName(failure);
}

} // namespace

CorpusException::CorpusException(CorpusFailure failure, std::optional<int> status, QString at)
    : AppError(ErrorKind::Other, kindAndStatus(failure, status)), failure_(failure), status_(status), at_(std::move(at)) {}

QString CorpusException::detail() const { return status_ ? QString::number(*status_) : QString(); }

QString CorpusException::text() const { return typeName() + u'(' + message() + u')'; }

} // namespace corvane
