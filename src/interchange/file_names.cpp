/*
 * Makes file names from titles in two steps: sanitizeFileName() cleans and shortens the title, and
 * uniqueExportFileName() adds the extension and, where needed, a number. The caller keeps one
 * `used` set for all files of a run.
 */
#include "interchange/file_names.h"

namespace corvane {

namespace {

bool isReplaced(char16_t unit) {
  switch (unit) {
    case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
      return true;
    default:
      // The gap from 0x09 to 0x0D is deliberate: tab and line breaks count as white space and
      // become a single space in sanitizeFileName(), not a hyphen.
      return unit <= 0x08 || (unit >= 0x0E && unit <= 0x1F) || unit == 0x7F;
  }
}

QString trimmedEnd(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

constexpr qsizetype maxNameLength = 80;

} // namespace

QString sanitizeFileName(const QString& title) {
  QString replaced;
  replaced.reserve(title.size());
  bool inSpace = false;
  // "Plan:  A/B" becomes "Plan- A-B": each replaced character gives its own hyphen, while the two
  // spaces shrink to one.
  for (const QChar c : title) {
    if (isReplaced(c.unicode())) {
      replaced += u'-';
      inSpace = false;
    } else if (c.isSpace()) {
      if (!inSpace) replaced += u' ';
      inSpace = true;
    } else {
      replaced += c;
      inSpace = false;
    }
  }
  QString name = replaced.trimmed();
  if (name.isEmpty()) return QStringLiteral("corvane");
  if (name.size() > maxNameLength) {
    // If the 80th unit is the first half of a surrogate pair, the cut would split it, so only 79
    // units are kept. The cut can also leave a space at the end, which is trimmed again.
    const qsizetype kept = name[maxNameLength - 1].isHighSurrogate() ? maxNameLength - 1 : maxNameLength;
    name = trimmedEnd(name.left(kept));
  }
  return name;
}

QString uniqueExportFileName(const QString& baseName, QSet<QString>& used) {
  QString candidate = baseName + QStringLiteral(".mm");
  // The number and the extension come on top of the length limit of the base name. Lower case is
  // used for comparing only; the returned name keeps its letters.
  for (int number = 2; used.contains(candidate.toLower()); ++number)
    candidate = baseName + QStringLiteral(" (") + QString::number(number) + QStringLiteral(").mm");
  used.insert(candidate.toLower());
  return candidate;
}

} // namespace corvane
