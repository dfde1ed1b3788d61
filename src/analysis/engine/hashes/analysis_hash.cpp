/*
 * Reduces texts to short fingerprints, with detailHashText first bringing HTML to a plain form in
 * which differences of spacing and block markup vanish.
 */
#include "analysis/engine/hashes/analysis_hash.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace corvane {

QString analysisHash(const QString& text) {
  const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
  return QString::fromLatin1(digest.toHex().left(8));
}

QString collapseWhitespace(const QString& text) { return text.simplified(); }

QString detailHashText(const QString& html) {
  if (html.isEmpty()) return {};
  // The lookahead demands the end of the tag name, so "<pre>" is not taken for "<p>" nor "<link>"
  // for "<li>".
  static const QRegularExpression blockTag(QStringLiteral(R"(</?(?:p|br|div|li|ul|ol)(?=[\s/>])[^>]*>)"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression anyTag(QStringLiteral("<[^>]*>"));
  QString text = html;
  text.replace(blockTag, QStringLiteral(" "));
  // Asked after the block tags are gone and before entities are decoded, so neither "<p>" nor an
  // escaped "&lt;b&gt;" counts as formatting.
  const bool formatted = text.contains(anyTag);
  text.replace(anyTag, QStringLiteral(" "));
  // &amp; comes last, so "&amp;lt;" stays the text "&lt;".
  text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
      .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
      .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
      .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
      .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
      .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  text = collapseWhitespace(text);
  if (formatted) text += QStringLiteral(" \u0001formatted");
  return text;
}

} // namespace corvane
