#pragma once

#include "analysis/runs/journal/run_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace corvane {

// The kinds of journal events, as stored.
namespace run_event_kind {
inline const QString nodesAdded = QStringLiteral("nodesAdded");
inline const QString nodeUpdated = QStringLiteral("nodeUpdated");
inline const QString nodeMoved = QStringLiteral("nodeMoved");
inline const QString marked = QStringLiteral("marked");
inline const QString reanalysis = QStringLiteral("reanalysis");
inline const QString unexplored = QStringLiteral("unexplored");
inline const QString bannerDismissed = QStringLiteral("bannerDismissed");
inline const QString resumed = QStringLiteral("resumed");
inline const QString reverted = QStringLiteral("reverted");
inline const QString revertUndone = QStringLiteral("revertUndone");
} // namespace run_event_kind

// One node a run added: its analysis key, its map node id and its field hashes when known.
struct AddedNodeEntry {
  QString key;
  QString id;
  std::optional<QString> hash;
};

struct UnexploredFolderEntry {
  QString path;
  qint64 sourceFiles = 0;
};

// Attribute keys with their new values; none removes the attribute.
using AttributeValues = QList<std::pair<QString, std::optional<QString>>>;

// Every writer of journal events builds them here, so each kind keeps one payload shape.
// `stackOwned`: the additions belong to the map's undo history (a manual expansion).
AnalysisRunEvent nodesAddedEvent(const QString& parentKey, const QString& parentId, const QList<AddedNodeEntry>& nodes,
                                 const QStringList& contributionIds, const QStringList& edgeIds, bool stackOwned = false);
// `before`: the previous values of the fields the run changed (text, detail, style, icons, tags,
// role); `afterStyle` only when a style was written.
AnalysisRunEvent nodeUpdatedEvent(const QString& key, const QString& nodeId, const JournalJson& before, const QString& afterHash,
                                  const std::optional<QString>& afterStyle, const QStringList& contributionIds);
AnalysisRunEvent nodeMovedEvent(const QString& key, const QString& nodeId, const std::optional<QString>& fromParentId,
                                const QString& toParentId);
// `before` holds the values the attributes had; an attribute that was absent is left out.
AnalysisRunEvent markedEvent(const QString& key, const QString& nodeId, const AttributeValues& set, const AttributeValues& before);
AnalysisRunEvent reanalysisEvent(const QStringList& basedOnRunIds, bool everything);
AnalysisRunEvent unexploredEvent(const QList<UnexploredFolderEntry>& folders);
// The folders of an "unexplored" event; an entry without a text path or an integer count of
// source files is skipped.
QList<UnexploredFolderEntry> unexploredFoldersOf(const AnalysisRunEvent& event);
AnalysisRunEvent bannerDismissedEvent();
AnalysisRunEvent resumedEvent();
AnalysisRunEvent revertedEvent(AnalysisRunState previous);
AnalysisRunEvent revertUndoneEvent();

} // namespace corvane
