#pragma once

#include "analysis/engine/folder/workspace_detection.h"
#include "analysis/runs/setup/ui/setup_card.h"

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace corvane {

class ToneLabel;

// The choice between the whole folder and one of the projects found inside it: "The whole folder"
// and the 20 largest sub-projects as radio rows (read out as one group of exclusive choices),
// then a note for those not listed. A row shows what it is given as chosen; choosing calls
// `onChoose` with the sub-project, or none for the whole folder, and the caller decides.
class SubprojectChooser : public SetupCard {
  Q_OBJECT
 public:
  static constexpr int kListed = 20;
  static constexpr int kRowMinHeight = 48;

  explicit SubprojectChooser(std::function<void(std::optional<Subproject>)> onChoose, QWidget* parent = nullptr);

  // `subprojects` largest first, as the scan lists them; `chosen` is the relative path of the
  // chosen one, none for the whole folder.
  void setValues(const std::vector<Subproject>& subprojects, qint64 wholeFolderSourceFiles,
                 const std::optional<QString>& chosen);

 private:
  void choose(const std::optional<Subproject>& choice);

  std::function<void(std::optional<Subproject>)> onChoose_;
  QWidget* rows_ = nullptr;
  QAbstractButton* whole_ = nullptr;
  ToneLabel* notListed_ = nullptr;
  std::vector<Subproject> listed_;
};

} // namespace corvane
