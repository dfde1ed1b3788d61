#pragma once

#include <QString>

#include "app/frame/app_dialog.h"

class QCheckBox;
class QLabel;

namespace corvane {

class UndoHistories;
struct MapDocument;

// The map's facts (format, sheets, nodes) and the "Colour branches" switch. It follows the map's current document while
// open, so a change made elsewhere (an undo) shows at once.
class MapInfoDialog : public AppDialog {
  Q_OBJECT
 public:
  MapInfoDialog(UndoHistories& histories, QString mapId, const MapDocument& document, QWidget* parent = nullptr);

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
