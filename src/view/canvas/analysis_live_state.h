#pragma once

#include <QObject>
#include <QString>

namespace corvane {

// The live state of the codebase analysis as the canvas needs it.
struct AnalysisRunStatus {
  QString mapId;
  QString sheetId;
  bool running = false;
  bool closing = false;

  // An analysis of this very sheet is at work (it shows its own banners then).
  bool isBusyOn(const QString& map, const QString& sheet) const {
    return running && !closing && mapId == map && sheetId == sheet;
  }
};

// Where the canvas reads whether an analysis is at work; it signals `changed` whenever the status
// may have moved on, and the canvas reads it again then.
class AnalysisLiveState : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~AnalysisLiveState() override;

  virtual AnalysisRunStatus status() const = 0;

 signals:
  void changed();
};

} // namespace corvane
