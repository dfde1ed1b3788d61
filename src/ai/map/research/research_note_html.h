#pragma once

#include "ai/providers/chat_message.h"

#include <QList>
#include <QString>

namespace corvane {

// The note a research reply becomes: one paragraph per block of the reply, then, when there are
// sources, "Sources" and one line per paper. Every text is escaped, so a formula such as
// "$a<b$" or markup in a title stays text; a paper's link is kept only when it is a web or mail link.
QString researchNoteHtml(const QString& reply, const QList<PaperSource>& sources);

// A note as the research panel shows it as text and previews it: breaks end a line, paragraphs
// and divisions end a block, other tags go, the five entities are decoded with "&amp;" last (so
// "&amp;lt;" reads "&lt;"), runs of blank lines shrink to one, and the text is trimmed.
QString researchNoteText(const QString& html);

} // namespace corvane
