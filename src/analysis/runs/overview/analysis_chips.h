#pragma once

// moc cannot parse the concepts of the schema and model headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "analysis/runs/journal/run_readings.h"
#endif

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

class AnalysisProgressNotifier;
class CurrentAnalysis;
class MapAnalysisOverviewProvider;

// One chip under a map's title, in the library and on the map.
struct MapAnalysisChip {
  enum class Kind { analysed, reverted, analysing };

  Kind kind = Kind::analysed;
  QString key;
  QString text;

  bool operator==(const MapAnalysisChip&) const = default;
};

// The map's chips: its latest analysis ("Analysed · " lenses " · " date, or "Analysis reverted · "
// date when no sheet keeps a live analysis), then, with `runningNodes` (the node count of a run of
// the map that is going), "Analysing… " and that count. None without either.
QList<MapAnalysisChip> mapAnalysisChips(const QString& mapId, const std::optional<MapAnalysisOverview>& overview,
                                        std::optional<int> runningNodes, const QLocale& locale = QLocale());

// The chips of every map as they stand, and a change signal for a map whose chips may read
// otherwise: its overview was read again, the held engine came or went, its run started, grew by a
// node or ended.
class AnalysisChipsSource : public QObject {
  Q_OBJECT

 public:
  AnalysisChipsSource(MapAnalysisOverviewProvider& overviews, CurrentAnalysis& current, QObject* parent = nullptr);
  ~AnalysisChipsSource() override;

  QList<MapAnalysisChip> chips(const QString& mapId);
  QStringList texts(const QString& mapId);
  // The node count of the held engine's run of `mapId` while its session is going (1 before it
  // counted any), else none.
  std::optional<int> runningNodes(const QString& mapId) const;

 signals:
  void changed(const QString& mapId);

 private:
  void followEngine();
  void letGoOfEngine();
  void progressed();

  MapAnalysisOverviewProvider& overviews_;
  CurrentAnalysis& current_;
  QString engineMapId_;
  QPointer<AnalysisProgressNotifier> notifier_;
  int listener_ = -1;
  std::optional<int> shownNodes_;
};

} // namespace corvane
