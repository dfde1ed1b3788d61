#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::runtimes {

// One model of LM Studio's model list.
struct LmStudioModelEntry {
  QString id;
  std::optional<QString> state;  // "loaded" while the model is in memory
  std::optional<qint64> loadedContextLength;
  std::optional<qint64> maxContextLength;
  bool operator==(const LmStudioModelEntry&) const = default;
};

// What LM Studio tells of one model's context window.
struct LmStudioModelFacts {
  std::optional<qint64> loadedWindow;  // only while the model is loaded
  std::optional<qint64> maximumWindow;
  bool operator==(const LmStudioModelFacts&) const = default;
};

// The entries of a reply that is an object whose "data" is a list of objects; none for any other
// body, JSON or not.
std::optional<QList<LmStudioModelEntry>> readLmStudioInventory(QByteArrayView body);

// Whether a listed id is the requested model: equal ignoring case, whole or after the last "/".
bool lmStudioNamesMatch(const QString& id, const QString& model);
// The key the loaded-name lookup compares: lower case, after the last "/", ":" read as "-".
QString lmStudioLoadedKey(const QString& name);

// The first id under the model's loaded key that is loaded or has no state.
std::optional<QString> loadedNameIn(const QList<LmStudioModelEntry>& inventory, const QString& model);
// The ids in memory, in list order.
QStringList residentIdsIn(const QList<LmStudioModelEntry>& inventory);
// The facts of the first entry matching the model; both none when nothing matches.
LmStudioModelFacts modelFactsIn(const QList<LmStudioModelEntry>& inventory, const QString& model);

} // namespace corvane::runtimes
