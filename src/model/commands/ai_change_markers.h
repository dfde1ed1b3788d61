#pragma once

#include "model/commands/edit_command.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>

namespace corvane {

// What the last AI change of each map left pending until the user keeps or undoes it: the very
// batch that was pushed onto the map's history, and per sheet the nodes it changed and the
// ai_contributions rows it wrote. The AI applier fills it; the undo of a map edit reads it.
// Listeners hear the map id after every change, so each view of the map follows at once.
class AiChangeMarkers {
 public:
  struct SheetMarks {
    QSet<QString> nodeIds;
    QSet<QString> contributionIds;
  };
  using Listener = std::function<void(const QString& mapId)>;

  // Replaces the marks of every sheet of the map.
  void setPending(const QString& mapId, EditCommandPtr batch, QHash<QString, SheetMarks> sheets);
  // The pending batch of the map, or null.
  EditCommandPtr pendingBatch(const QString& mapId) const { return batches_.value(mapId); }
  SheetMarks sheetMarks(const QString& mapId, const QString& sheetId) const;
  void clear(const QString& mapId);

  // Replaces only the changed nodes of one sheet: the map's pending batch, its other sheets and
  // the sheet's contribution rows stay. Gives the number of this write, by which a writer tells
  // later whether the sheet still shows what it wrote.
  quint64 setSheetNodeIds(const QString& mapId, const QString& sheetId, QSet<QString> nodeIds);
  // The number of the write that last set the sheet's changed nodes; 0 when none has since the
  // map's marks were cleared.
  quint64 sheetNodesWrite(const QString& mapId, const QString& sheetId) const { return writes_.value(mapId).value(sheetId); }

  int addListener(Listener listener);
  void removeListener(int id);

 private:
  void notify(const QString& mapId);

  QHash<QString, EditCommandPtr> batches_;
  QHash<QString, QHash<QString, SheetMarks>> sheets_;
  QHash<QString, QHash<QString, quint64>> writes_;
  quint64 lastWrite_ = 0;
  QList<std::pair<int, Listener>> listeners_;
  int nextListenerId_ = 0;
};

} // namespace corvane
