#pragma once

#include "analysis/engine/folder/folder_scan.h"

#include <QString>
#include <QStringList>

namespace corvane {

// The grouped count, a blank and `word` for exactly 1, else `plural` (`word` and "s" when empty):
// "1 line", "1,234,567 lines", "3 entries".
QString countNoun(qint64 n, const QString& word, const QString& plural = {});
// ": a, b" and, when n exceeds the names, " and " the rest " more"; empty without names.
QString sampleList(const QStringList& names, qint64 n);

// The summary card's lines of a finished folder scan. The refusal of a scan reads as
// preparationFailureText of its reason.
// "No source code found: 3 readable files, none of them code", or "At least 1,200 source files ·
// TypeScript, Go, Rust and 2 more" (the first three code languages, in the survey's order).
QString scanHeadline(const ProjectSurvey& survey);
// "1,300 readable files in all, 98,000 lines."
QString scanTotals(const ProjectSurvey& survey);
// Shown only for a truncated survey: why the counts are a lower bound, quoting the limits it ran under.
QString scanTruncationNote(const SandboxLimits& limits);
// One line per reason with skipped entries, in a fixed order; reasons without a line of their
// own are summed into the last.
QStringList scanSkipLines(const FolderScanData& scan);
// "23 skipped — why": every skipped entry, whatever its reason.
QString skippedExpanderLabel(const ProjectSurvey& survey);

} // namespace corvane
