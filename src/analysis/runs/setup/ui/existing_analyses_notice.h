#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/runs/setup/maps_made_from_folder.h"
#include "analysis/runs/setup/ui/setup_card.h"

#include <functional>

class QLabel;
class QPushButton;

namespace corvane {

class ToneLabel;

// The notice over a folder that was analysed before: "You already analysed this folder", the
// newest map's line, the note when the chosen lens already has a sheet there, and what to do:
// "Create a separate map", "Open it", analyse the chosen lens on that map (only when it has no
// sheet of it) and "Re-analyse project". Every button is off while a start runs.
class ExistingAnalysesNotice : public SetupCard {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void()> open;
    std::function<void()> reanalyse;
    std::function<void()> addLens;
    std::function<void()> separate;
  };

  explicit ExistingAnalysesNotice(Callbacks callbacks, QWidget* parent = nullptr);

  // `further` counts the folder's other maps.
  void setValues(const FolderMapEntry& map, AnalysisLens lens, int further, bool starting);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showIcon();

  QLabel* icon_ = nullptr;
  ToneLabel* detail_ = nullptr;
  ToneLabel* lensTaken_ = nullptr;
  QPushButton* separate_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* addLens_ = nullptr;
  QPushButton* reanalyse_ = nullptr;
};

} // namespace corvane
