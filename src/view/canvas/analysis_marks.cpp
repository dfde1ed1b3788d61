/*
 * Turns the analysis attributes stored on a node into marks for display, evidence paths and
 * answers about staleness. Marks and staleness count only for nodes with an analysis key, while
 * evidenceOf() reads its attribute without asking for one. The functions keep no state between
 * calls beyond a constant table of reasons.
 */
#include "view/canvas/analysis_marks.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane {

namespace {

// Only the presence of text matters: "  " counts as unset, but "0" and "false" count as set.
bool isSet(const MapNode& node, const QString& key) {
  const auto value = node.attributeValue(key);
  return value && !value->trimmed().isEmpty();
}

// The lookup ignores surrounding blanks but not case: " budget " is found, while "Budget", an
// empty value or an unknown one gives "a request failed".
QString incompleteReason(const QString& value) {
  static const QHash<QString, QString> reasons{
      {QStringLiteral("undecided"), QStringLiteral("the model did not decide what is beneath it")},
      {QStringLiteral("rejected"), QStringLiteral("the model’s answer was refused")},
      {QStringLiteral("budget"), QStringLiteral("the request ran out of turns")},
      {QStringLiteral("unsupportedModel"), QStringLiteral("the model did not use the tools")},
      {QStringLiteral("timeout"), QStringLiteral("the request took too long")},
      {QStringLiteral("unavailable"), QStringLiteral("the project could not be read")},
  };
  return reasons.value(value.trimmed(), QStringLiteral("a request failed"));
}

// "1" gives "1 more child" with "it was", and "5" gives "5 more children" with "they were". Text
// that is no number, or a number below 1, gives "more children" without a figure.
QString truncatedDetail(const QString& value) {
  bool ok = false;
  const qlonglong count = value.trimmed().toLongLong(&ok);
  QString countText;
  if (!ok || count < 1)
    countText = QStringLiteral("more children");
  else if (count == 1)
    countText = QStringLiteral("1 more child");
  else
    countText = QString::number(count) + QStringLiteral(" more children");
  return QStringLiteral("The analysis found ") + countText + QStringLiteral(" here than one node may hold; ") +
         (ok && count == 1 ? QStringLiteral("it was") : QStringLiteral("they were")) + QStringLiteral(" left out.");
}

} // namespace

std::optional<QString> analysisKeyOf(const MapNode& node) {
  const auto key = node.attributeValue(analysis_attribute::key);
  if (!key || key->isEmpty()) return std::nullopt;
  return key;
}

QList<AnalysisMark> analysisMarksOf(const MapNode& node, bool includeStale) {
  QList<AnalysisMark> marks;
  if (!analysisKeyOf(node)) return marks;
  if (includeStale && isSet(node, analysis_attribute::stale)) {
    marks.append({AnalysisMarkKind::stale, analysis_attribute::stale, QStringLiteral("No longer found in the project"),
                  QStringLiteral("The last complete analysis did not find this in the project any more. It was kept, "
                                 "not deleted, so nothing you wrote here is lost.")});
  }
  // Presence alone is enough here, unlike for the stale mark: an empty value still yields a mark,
  // with the fallback reason.
  if (const auto reason = node.attributeValue(analysis_attribute::incomplete)) {
    marks.append({AnalysisMarkKind::incomplete, analysis_attribute::incomplete,
                  QStringLiteral("The analysis gave up on this branch"),
                  QStringLiteral("The analysis could not finish here: ") + incompleteReason(*reason) +
                      QStringLiteral(". What is beneath this node may be missing.")});
  }
  if (const auto count = node.attributeValue(analysis_attribute::truncated)) {
    marks.append({AnalysisMarkKind::truncated, analysis_attribute::truncated,
                  QStringLiteral("Holds more than the map shows"), truncatedDetail(*count)});
  }
  return marks;
}

QStringList evidenceOf(const MapNode& node) {
  const auto text = node.attributeValue(analysis_attribute::evidence);
  if (!text) return {};
  // Malformed JSON gives a null document, and array() is empty for anything but an array, so both
  // end in an empty list.
  const QJsonDocument json = QJsonDocument::fromJson(text->toUtf8());
  const QJsonArray entries = json.array();
  QStringList paths;
  paths.reserve(entries.size());
  // A received node may cite many files: repeats are dropped in one pass, first one kept.
  QSet<QString> seen;
  seen.reserve(entries.size());
  for (const QJsonValue& entry : entries) {
    // toString() is empty for an entry that is not a string, so such entries are skipped with the
    // blank ones: ["a.cpp", " a.cpp ", 3, ""] gives just "a.cpp".
    QString path = entry.toString().trimmed();
    if (path.isEmpty()) continue;
    // A grown set tells that the path is new. The insertion must come before the move, which gives
    // the text away.
    const qsizetype before = seen.size();
    seen.insert(path);
    if (seen.size() != before) paths.append(std::move(path));
  }
  return paths;
}

bool isStaleAnalysedNode(const MapNode& node) {
  return analysisKeyOf(node) && isSet(node, analysis_attribute::stale);
}

// A sheet without stale nodes gets no entry at all, so a missing key means none.
QHash<QString, QSet<QString>> staleNodeIdsBySheet(const QList<MapNode>& nodes) {
  QHash<QString, QSet<QString>> stale;
  for (const MapNode& node : nodes)
    if (isStaleAnalysedNode(node)) stale[node.sheetId].insert(node.id);
  return stale;
}

} // namespace corvane
