/*
 * Builds the line shown while a tool runs: "arxiv_get_paper" gives "Reading arXiv: get paper…".
 */
#include "ai/map/prompts/tool_progress_label.h"

namespace corvane {

QString toolProgressLabel(const QString& toolName) {
  QString name = toolName;
  const qsizetype prefix = name.indexOf(QLatin1String("arxiv_"));
  if (prefix >= 0) name.remove(prefix, 6);
  name.replace(u'_', u' ');
  return QStringLiteral("Reading arXiv: ") + name + QChar(0x2026);
}

} // namespace corvane
