#pragma once

#include <QString>

#include "app/frame/app_dialog.h"
#include "editor/screen/ui/analysis_editor_hooks.h"

class QCheckBox;
class QLabel;

namespace corvane {

class UndoHistories;
struct MapDocument;

// The map's facts (format, sheets, nodes), the "Colour branches" switch and, for an analysed map,
// the analysis section `analysisSection` builds. It follows the map's current document while
// open, so a change made elsewhere (an undo) shows at once.
class MapInfoDialog : public AppDialog {
  Q_OBJECT
 public:
  MapInfoDialog(UndoHistories& histories, QString mapId, const MapDocument& document,
                const AnalysisEditorHooks::InfoSectionFactory& analysisSection = {}, QWidget* parent = nullptr);

  QCheckBox* colourBranchesSwitch() const { return colourBranches_; }

 private:
  void showFacts(const MapDocument& document);
  void toggleColourBranches();

  UndoHistories& histories_;
  QString mapId_;
  QLabel* format_;
  QLabel* sheets_;
  QLabel* nodes_;
  QCheckBox* colourBranches_;
};

} // namespace corvane
