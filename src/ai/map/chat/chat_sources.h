#pragma once

#include "ai/providers/chat_message.h"

#include <QList>
#include <QString>

namespace corvane {

// A stored reply's text and the papers it drew on.
struct SplitContent {
  QString text;
  QList<PaperSource> sources;
  bool operator==(const SplitContent&) const = default;
};

// The stored form of a message: its text, and when it has sources, "\n\nSources:\n" and one line
// "- <title> (arXiv:<id>)" per paper, joined by "\n".
QString appendSources(const QString& text, const QList<PaperSource>& sources);

// Reads the stored form back. Only a block after the last "\n\nSources:\n" whose every line is a
// source line counts as sources; anything else is all text, so that writing the result back with
// `appendSources` gives the content unchanged.
SplitContent splitSources(const QString& content);

} // namespace corvane
