/*
 * Turns a few basic entities into characters by successive replacements, returning text without an
 * ampersand at once.
 */
#include "view/html_entities.h"

namespace corvane {

QString decodeHtmlEntities(const QString& text) {
  if (!text.contains(QLatin1Char('&'))) return text;
  QString out = text;
  out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  out.replace(QLatin1String("&lt;"), QLatin1String("<"));
  out.replace(QLatin1String("&gt;"), QLatin1String(">"));
  out.replace(QLatin1String("&quot;"), QLatin1String("\""));
  out.replace(QLatin1String("&#39;"), QLatin1String("'"));
  // Run any earlier, this would let "&amp;lt;" decode twice, down to "<".
  out.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return out;
}

} // namespace corvane
