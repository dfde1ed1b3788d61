/*
 * Holds the icon choices of the editor and the rules for naming and toggling them. Named icons get
 * their label from a table, while priority marks are recognised by their pattern and other names
 * are turned into readable text. Toggling works on a copy of the chosen list, so the caller has to
 * store what comes back.
 */
#include "editor/editors/node_icons.h"

#include <QRegularExpression>

#include <utility>

namespace corvane {

namespace {

const std::pair<const char*, const char*> namedIcons[] = {
    {"checkmark", "Completed"}, {"important", "Important"}, {"warning", "Risk"},    {"help", "Question"},
    {"idea", "Idea"},           {"flag", "Goal"},           {"star", "Favorite"},   {"bookmark", "Revisit"},
    {"link", "Related"},        {"coffee", "Paused"},       {"thumbs_up", "Agree"}, {"thumbs_down", "Disagree"},
    {"stop", "Blocked"},
};

} // namespace

QStringList offeredIcons() {
  QStringList names;
  for (const auto& [name, label] : namedIcons) names.append(QString::fromLatin1(name));
  for (int digit = 1; digit <= 9; ++digit) names.append(QStringLiteral("priority_%1").arg(digit));
  return names;
}

// The table is searched first, so "warning" gives "Risk"; a name outside it is reshaped, so
// "priority_3" gives "Priority 3".
QString iconLabel(const QString& name) {
  for (const auto& [known, label] : namedIcons) {
    if (name == QLatin1String(known)) return QString::fromLatin1(label);
  }
  QString label = name;
  label.replace(QLatin1Char('_'), QLatin1Char(' '));
  // Indexing the first character needs a non-empty string, so an empty name yields an empty label.
  if (!label.isEmpty()) label[0] = label[0].toUpper();
  return label;
}

// Zero can stand for "no priority" because the pattern admits only 1 to 9; "priority_0" and
// "priority_10" both give 0.
int iconPriority(const QString& name) {
  static const QRegularExpression priority(QStringLiteral("^priority_([1-9])$"));
  const QRegularExpressionMatch match = priority.match(name);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString iconCaption(const QString& name) {
  if (const int digit = iconPriority(name)) return QStringLiteral("P%1").arg(digit);
  return iconLabel(name).section(QLatin1Char(' '), 0, 0);
}

// Must stay in step with toggledIcon: it is true exactly when toggling would change the list, so a
// chosen icon can still be removed at the limit.
bool iconCanBeTapped(const QStringList& chosen, const QString& name) {
  return chosen.contains(name) || chosen.size() < maxNodeIcons;
}

QStringList toggledIcon(const QStringList& chosen, const QString& name) {
  QStringList next = chosen;
  // Removal comes before the limit check, so it works on a full list, and it drops every duplicate
  // of the name.
  if (next.removeAll(name) > 0) return next;
  if (next.size() < maxNodeIcons) next.append(name);
  return next;
}

QString iconsStatusText(qsizetype chosenCount) {
  if (chosenCount == 0) return QStringLiteral("No icons \u2014 tap below to add (max %1)").arg(maxNodeIcons);
  return QStringLiteral("Selected (%1/%2) \u2014 tap to remove").arg(chosenCount).arg(maxNodeIcons);
}

} // namespace corvane
