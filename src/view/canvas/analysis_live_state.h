#pragma once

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

class AnalysisLiveState {
 public:
  virtual ~AnalysisLiveState() = default;
  virtual AnalysisRunStatus status() const = 0;
};

// Until an analysis engine is wired in, nothing is ever running.
class IdleAnalysisLiveState : public AnalysisLiveState {
 public:
  AnalysisRunStatus status() const override { return {}; }
};

} // namespace corvane
