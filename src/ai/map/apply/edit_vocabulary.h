#pragma once

#include "ai/map/edits/map_edit.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace corvane {

// Each entry trimmed, empty ones and repeats dropped; the first occurrence keeps its place.
QStringList cleanedEntries(const QStringList& entries);

// True for an icon the canvas draws: the fixed names and "priority_1" to "priority_9".
bool isCanvasIcon(const QString& icon);

// The distinct arXiv ids that follow an "arXiv:" prefix in the text, version suffix included,
// in first-appearance order.
QStringList prefixedArxivIds(const QString& text);

// The distinct arXiv ids anywhere in the text, without version suffix.
QSet<QString> mentionedArxivIds(const QString& text);

// The distinct arXiv ids that an edit's text and link name.
QSet<QString> arxivIdsNamedBy(const MapEdit& edit);

// The text as a contribution shows it: at most its first 100 characters, followed by "…" when
// it was longer; a character of two units at the cut is left out whole.
QString contributionPreview(const QString& text);

} // namespace corvane
