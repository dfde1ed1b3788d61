#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// Lower-case words of letters, digits and "_", the first starting with a letter, joined by single
// dots; at most 80 characters.
bool isAnalysisKey(const QString& text);

// A cited path as the tools return paths: "./lib\a.txt:12-40" is "lib/a.txt". None when nothing is
// left.
std::optional<QString> normaliseEvidencePath(const QString& text);

// Whether a title reads like a file, folder or dotted name ("settings.json", "src/app", "Node.js")
// rather than a name ("Version 2.5 notes").
bool looksLikePath(const QString& title);

// Appended to the hint of a refused call that cited unknown paths: the first 30 shown paths in
// code-unit order, or "" when none was shown.
QString citablePathsHint(const QSet<QString>& shown);

} // namespace corvane
