#pragma once

#include <QString>

namespace corvane {

// The note text of a model's reply: math spans ($$…$$, \[…\], \(…\), $…$) are kept exactly as
// written; outside them code fences, header marks, list markers and tags go, runs of blank lines
// shrink to one, and the text is trimmed. Linear in the reply, also for unclosed spans and tags.
QString cleanNoteText(const QString& reply);

} // namespace corvane
