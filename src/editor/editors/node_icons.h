#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// A node carries at most this many icons through the editor.
inline constexpr int maxNodeIcons = 5;

// The 22 icons the editor offers: thirteen named ones, then "priority_1" to
// "priority_9".
QStringList offeredIcons();

// "Completed", "Risk", ...; any other name with "_" as spaces and its first
// letter upper-cased.
QString iconLabel(const QString& name);
// The grid's caption: "P" and the digit for a priority mark, else the label's
// first word.
QString iconCaption(const QString& name);
// The digit of "priority_N", or 0.
int iconPriority(const QString& name);

// Tapping an icon: a chosen one is removed; another is appended while fewer
// than the most are chosen, and ignored otherwise.
QStringList toggledIcon(const QStringList& chosen, const QString& name);
bool iconCanBeTapped(const QStringList& chosen, const QString& name);

// "Selected (2/5) — tap to remove", or "No icons — tap below to add (max 5)".
QString iconsStatusText(qsizetype chosenCount);

} // namespace corvane
