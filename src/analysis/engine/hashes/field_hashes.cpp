/*
 * Reads and writes the stored field hashes and tells from them whether a field still holds the
 * value that was hashed.
 */
#include "analysis/engine/hashes/field_hashes.h"

#include "analysis/engine/hashes/analysis_hash.h"

#include <QStringList>

namespace corvane {

namespace {

bool isHashValue(const QString& value) {
  if (value.size() != 8) return false;
  // Upper-case digits are refused: analysisHash writes lower case, and fieldOwner compares the
  // texts exactly.
  for (const QChar c : value)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

} // namespace

FieldHashes FieldHashes::parse(const QString& text) {
  FieldHashes hashes;
  for (const QString& part : text.split(u';')) {
    const qsizetype colon = part.indexOf(u':');
    // Skips parts with no colon or with nothing before it. If a name comes twice, the last valid
    // value stands.
    if (colon <= 0) continue;
    const QString name = part.left(colon).trimmed();
    const QString value = part.mid(colon + 1).trimmed();
    if (!isHashValue(value)) continue;
    if (name == u"t")
      hashes.t = value;
    else if (name == u"d")
      hashes.d = value;
    else if (name == u"n")
      hashes.n = value;
    else if (name == u"p")
      hashes.p = value;
  }
  return hashes;
}

QString FieldHashes::format() const {
  QStringList parts;
  if (t) parts << QStringLiteral("t:") + *t;
  if (d) parts << QStringLiteral("d:") + *d;
  if (n) parts << QStringLiteral("n:") + *n;
  if (p) parts << QStringLiteral("p:") + *p;
  return parts.join(u';');
}

FieldOwner fieldOwner(const std::optional<QString>& storedHash, const QString& currentValue) {
  if (!storedHash) return FieldOwner::unknown;
  // The value must be passed in the same form it was hashed in, or an untouched field reads as the
  // user's.
  return *storedHash == analysisHash(currentValue) ? FieldOwner::analysis : FieldOwner::user;
}

} // namespace corvane
