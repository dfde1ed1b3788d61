#pragma once

#include "analysis/runs/setup/project_folder_check.h"

#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace corvane {

class ToneLabel;

// The project folder of the set-up: "Project folder", a folder icon (open while no folder is
// shown), the path cut to the width it has with the home folder as "~", and "Choose folder…" or
// "Change", disabled while the chooser is open; under it the line of a refused folder or a failed
// chooser. From 420 px the button stands at the end of the path's row, narrower under it. It shows
// what it is given and calls `onPick` for the button; the choosing itself is the caller's.
class ProjectFolderField : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kOneRowFrom = 420;

  struct Values {
    std::optional<QString> folder;
    std::optional<RepoFolderProblem> problem;
    bool picking = false;
    bool pickerFailed = false;
  };

  explicit ProjectFolderField(std::function<void()> onPick, QWidget* parent = nullptr);

  void setValues(const Values& values);
  bool isOneRow() const { return oneRow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void arrange(bool oneRow);
  void showIcon();

  Values values_;
  QLabel* icon_ = nullptr;
  QLabel* path_ = nullptr;
  QPushButton* button_ = nullptr;
  QBoxLayout* pathRow_ = nullptr;
  QBoxLayout* column_ = nullptr;
  ToneLabel* problem_ = nullptr;
  bool oneRow_ = true;
};

} // namespace corvane
