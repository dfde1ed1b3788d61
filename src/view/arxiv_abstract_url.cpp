#include "view/arxiv_abstract_url.h"

namespace corvane {

QUrl arxivAbstractUrl(const QString& arxivId) {
  // Old-style ids carry a slash ("hep-th/9901001"), which stays a path separator.
  return QUrl(QStringLiteral("https://arxiv.org/abs/") + arxivId.trimmed(), QUrl::StrictMode);
}

} // namespace corvane
