#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace corvane {

class AppDatabase;
class CurrentAnalysis;
class MapAnalysisOverviewProvider;
class RunSummaryProvider;

// What the map info's analysis section reads.
struct AnalysisInfoServices {
  AppDatabase& database;
  const CurrentAnalysis& current;
  MapAnalysisOverviewProvider& overviews;
  RunSummaryProvider& summaries;
};

// The analysis section of the map info: folder, lenses, model, the last run and how it stands,
// its nodes, the nodes no longer found and the folders it did not reach. Hidden while the map has
// no analysis; follows the map's readings while shown.
class AnalysisInfoPanel : public QWidget {
  Q_OBJECT

 public:
  AnalysisInfoPanel(QString mapId, AnalysisInfoServices services, QWidget* parent = nullptr);

  bool showsFullPath() const { return showFullPath_; }
  void setShowFullPath(bool full);

 private:
  void rebuild();

  QString mapId_;
  AnalysisInfoServices services_;
  bool showFullPath_ = false;
  QLabel* folder_;
  QToolButton* pathToggle_;
  QLabel* lenses_;
  QLabel* model_;
  QLabel* lastRun_;
  QLabel* nodes_;
  QLabel* stale_;
  QLabel* unreached_;
};

} // namespace corvane
