/*
 * Turns proposals, counts and states into the English lines the dialog shows, with no widgets and
 * no stored state. Small private helpers supply the singular or plural form and the words for a
 * field, and the public functions build whole sentences from them. Two further functions work on
 * the proposals themselves: one counts the untouched children, the other decides whether a list is
 * shown at all.
 */
#include "analysis/runs/extend/extend_from_code_texts.h"

#include <QSet>
#include <QStringList>

namespace corvane::extend_text {

namespace {

// Only exactly 1 takes the singular: 1 gives "1 child", while 0 gives "0 children".
QString counted(int count, const QString& one, const QString& many) {
  return QString::number(count) + u' ' + (count == 1 ? one : many);
}

QString fieldWord(ManualField field) {
  switch (field) {
    case ManualField::title: return QStringLiteral("title");
    case ManualField::detail: return QStringLiteral("description");
    case ManualField::role: return QStringLiteral("look");
    case ManualField::stale: return QStringLiteral("stale mark");
  }
  // Reached only by a value outside the listed fields. Without a default case, compilers can warn
  // when a new field is not handled here.
  return {};
}

// Only a title change quotes its new value. A missing proposed title leaves the quotes empty
// instead of failing.
QString changeText(ManualField field, const ManualUpdate& update) {
  switch (field) {
    case ManualField::title:
      return QStringLiteral("renamed to \u201C") + update.proposedTitle.value_or(QString()) + QStringLiteral("\u201D");
    case ManualField::detail: return QStringLiteral("a new description");
    case ManualField::role: return QStringLiteral("a new look");
    case ManualField::stale: return QStringLiteral("found again: no longer marked stale");
  }
  return {};
}

} // namespace

// The folder name is ignored until preparation is done, so callers may pass an empty one before
// that.
QString waitingStatus(bool prepared, const QString& folderName) {
  if (!prepared) return QStringLiteral("Getting the project ready\u2026");
  return QStringLiteral("Reading the code of ") + folderName + QStringLiteral("\u2026");
}

QString toolLine(int toolCalls, const QString& lastToolText) {
  return counted(toolCalls, QStringLiteral("tool call"), QStringLiteral("tool calls")) + QStringLiteral(" \u00B7 ") + lastToolText;
}

QString addHeading(int count) { return counted(count, QStringLiteral("child"), QStringLiteral("children")) + QStringLiteral(" to add"); }
QString updateHeading(int count) { return counted(count, QStringLiteral("node"), QStringLiteral("nodes")) + QStringLiteral(" to update"); }
QString keptHeading(int count) {
  return counted(count, QStringLiteral("node"), QStringLiteral("nodes")) + QStringLiteral(" kept as you wrote them");
}

// The parts keep the order of the update's fields: title then detail, with the new title Cart,
// gives "renamed to “Cart” · a new description".
QString updateChanges(const ManualUpdate& update) {
  QStringList changes;
  for (const ManualField field : update.fields) changes << changeText(field, update);
  return changes.join(QStringLiteral(" \u00B7 "));
}

QString keptLine(const ManualKept& kept) {
  QStringList fields;
  for (const ManualField field : kept.fields) fields << fieldWord(field);
  return QStringLiteral("Your ") + fields.join(QStringLiteral(" and ")) + QStringLiteral(" stays.");
}

// The second argument is printed as the node's limit, so it must be the number of children that
// stayed after the cut.
QString leftOutLine(int leftOut, int kept) {
  return counted(leftOut, QStringLiteral("more child"), QStringLiteral("more children")) +
         QStringLiteral(" left out: a node of this analysis holds at most ") + QString::number(kept) +
         QStringLiteral(". The node is marked so.");
}

QString marksOffLine() { return QStringLiteral("The mark of the earlier attempt comes off this node."); }

QString asFoundLine(int count) {
  return counted(count, QStringLiteral("child"), QStringLiteral("children")) + QStringLiteral(" already as found.");
}

QString leafLine(const QString& reason) { return QStringLiteral("The model found nothing beneath this node: ") + reason; }

QString nothingNewLine() { return QStringLiteral("The code holds nothing new beneath this node."); }

// Collecting keys in a set counts a child once even if it is in several lists. With children a, b,
// c and d, where c is added and a is both updated and kept, the set is {a, c} and the result is 2.
// Subtracting the list sizes would give 1.
int childrenAsFound(const ManualProposals& proposals) {
  QSet<QString> touched;
  for (const ProposedChild& child : proposals.toAdd) touched << child.key;
  for (const ManualUpdate& update : proposals.toUpdate) touched << update.key;
  for (const ManualKept& kept : proposals.kept) touched << kept.key;
  int count = 0;
  for (const ProposedChild& child : proposals.children) count += touched.contains(child.key) ? 0 : 1;
  return count;
}

// Kept nodes alone are enough to show the list, so the user learns that their own wording stays
// even when nothing would change.
bool showsList(const ManualProposals& proposals) { return proposals.hasChanges() || !proposals.kept.isEmpty(); }

} // namespace corvane::extend_text
