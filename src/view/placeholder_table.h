#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>

namespace corvane {

// Keeps pieces of a text away from the markdown parser: each kept piece is replaced by a token
// of letters and digits only (prefix, its number, "ENDCVX"), which markdown leaves alone, and
// the tokens are found again after parsing.
class PlaceholderTable {
 public:
  explicit PlaceholderTable(QString prefix);

  // The token for a new kept piece.
  QString keep(const QString& piece);
  // Tokens that the text already held kept as themselves, so that no text of the user is ever
  // taken for a kept piece. Runs before anything else is kept.
  QString guardExistingTokens(const QString& text);
  // Every match of `pattern` in `text` kept; `onKept` hears of each kept match of the pattern with the index of its token.
  QString protect(const QString& text, const QRegularExpression& pattern,
                  const std::function<void(int index, const QRegularExpressionMatch&)>& onKept = {});
  const QString& piece(int index) const { return pieces_[index]; }
  int size() const { return static_cast<int>(pieces_.size()); }
  // Matches one token; group 1 is its number.
  const QRegularExpression& tokenPattern() const { return tokenPattern_; }
  // Every token in `text` replaced by what `restore` makes of its kept piece.
  QString restore(const QString& text, const std::function<QString(const QString& piece)>& restore) const;

 private:
  QString prefix_;
  QList<QString> pieces_;
  QRegularExpression tokenPattern_;
};

} // namespace corvane
