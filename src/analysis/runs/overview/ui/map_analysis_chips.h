#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace corvane {

class AnalysisChipsSource;

// The chips of one map under its title: its latest analysis and, while one is going, the running
// analysis with its node count. Hidden while the map has neither; follows the source.
class MapAnalysisChips : public QWidget {
  Q_OBJECT

 public:
  MapAnalysisChips(QString mapId, AnalysisChipsSource& source, QWidget* parent = nullptr);

  const QStringList& texts() const { return texts_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  QString mapId_;
  AnalysisChipsSource& source_;
  QHBoxLayout* row_;
  QStringList texts_;
};

} // namespace corvane
