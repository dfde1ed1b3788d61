#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// What the model is asked to turn into search terms: the node's path (node first, then its
// ancestors up to the root), the index's languages and, for a question, the question and the one
// asked before it.
struct SearchTermsRequest {
  QStringList nodePath;
  QStringList languages;
  std::optional<QString> question;
  std::optional<QString> previousQuestion;
};

// A term the model wrote; a context term (from the node's ancestors) is not main.
struct SearchTerm {
  bool main = true;
  QString term;
  bool operator==(const SearchTerm&) const = default;
};

QString buildSearchTermsPrompt(const SearchTermsRequest& request);

// At most 6 terms from the model's reply; none when it holds no usable line.
std::optional<QList<SearchTerm>> parseSearchTerms(const QString& reply);

} // namespace corvane
