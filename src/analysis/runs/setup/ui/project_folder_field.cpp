/*
 * Shows the chosen project folder with a button to choose one, following the values given to
 * setValues. The path label shortens itself again whenever its width changes, and the field moves
 * the button when its own width crosses kOneRowFrom. A click only calls `onPick`; its outcome
 * comes back as new values.
 */
#include "analysis/runs/setup/ui/project_folder_field.h"

#include "analysis/runs/setup/ui/tone_label.h"
#include "app/frame/line_icon.h"
#include "app/frame/path_text.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <limits>
#include <utility>

namespace corvane {

namespace {

constexpr int kIconSize = 20;
constexpr int kPathRowHeight = 32;

// The path written out in full, the home folder as "~".
QString wholePath(const QString& folder) { return shortenPath(folder, QDir::homePath(), std::numeric_limits<int>::max()); }

// The chosen folder on one line, shortened to the width the row leaves it.
class FittedPath : public QLabel {
 public:
  FittedPath() {
    setObjectName(QStringLiteral("ca_field_folder_path"));
    // Without this, QLabel guesses the format, and a folder name that looks like markup would be
    // shown as rich text.
    setTextFormat(Qt::PlainText);
    // The row decides its width; the text fits itself into it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
  }

  void setFolder(const std::optional<QString>& folder) {
    // A new label has no folder and no text, so the text check lets a first call without a folder
    // through to write "No folder chosen".
    if (folder == folder_ && !text().isEmpty()) return;
    folder_ = folder;
    if (folder) {
      const QString whole = wholePath(*folder);
      // The tooltip and the accessible name carry the whole path, since the visible text may be
      // cut.
      setToolTip(whole);
      setAccessibleName(QStringLiteral("Project folder: ") + whole);
    } else {
      setToolTip({});
      setAccessibleName(QStringLiteral("Project folder: No folder chosen"));
    }
    fit();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // The new text cannot change the width in return, because the horizontal size policy ignores
    // the label's size hint.
    fit();
  }

 private:
  void fit() {
    // Fits from the stored folder and not from the shown text, so parts cut at a narrow width come
    // back when the label widens.
    setText(folder_ ? fitPathToWidth(*folder_, QDir::homePath(), font(), 1.0, width()) : QStringLiteral("No folder chosen"));
  }

  std::optional<QString> folder_;
};

} // namespace

ProjectFolderField::ProjectFolderField(std::function<void()> onPick, QWidget* parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(6);
  column_->addWidget(new ToneLabel(QStringLiteral("Project folder"), QStringLiteral("project_folder_caption")));

  auto* pathRow = new QWidget;
  pathRow->setMinimumHeight(kPathRowHeight);
  pathRow_ = new QHBoxLayout(pathRow);
  pathRow_->setContentsMargins(0, 0, 0, 0);
  pathRow_->setSpacing(8);
  icon_ = new QLabel;
  icon_->setObjectName(QStringLiteral("folder_icon"));
  icon_->setFixedSize(kIconSize, kIconSize);
  pathRow_->addWidget(icon_, 0, Qt::AlignVCenter);
  path_ = new FittedPath;
  pathRow_->addWidget(path_, 1, Qt::AlignVCenter);
  button_ = new QPushButton;
  button_->setObjectName(QStringLiteral("ca_btn_pick_folder"));
  if (onPick) connect(button_, &QPushButton::clicked, this, [onPick = std::move(onPick)] { onPick(); });
  column_->addWidget(pathRow);

  problem_ = new ToneLabel({}, QStringLiteral("ca_folder_problem"), ToneLabel::Tone::error);
  column_->addWidget(problem_);

  // oneRow_ already starts as true, so a wide first resize would not call arrange; this call is
  // what first puts the button into a layout.
  arrange(true);
  // Brings the field into its empty state: the button gets its text, the icon is drawn because it
  // has no pixmap yet, and the problem line is hidden.
  setValues({});
}

void ProjectFolderField::setValues(const Values& values) {
  // The dialog gives the values again on every change of its own; the icon is drawn only when it changes.
  const bool iconChanges = values.folder.has_value() != values_.folder.has_value() || icon_->pixmap().isNull();
  // Stored after the comparison above, which needs the old folder, and before showIcon, which
  // reads the new one.
  values_ = values;
  // The cast holds because the constructor puts a FittedPath into path_.
  static_cast<FittedPath*>(path_)->setFolder(values.folder);
  button_->setText(values.folder ? QStringLiteral("Change") : QStringLiteral("Choose folder…"));
  button_->setEnabled(!values.picking);
  if (iconChanges) showIcon();
  // A problem with the folder goes before a failed chooser: with both set, only the folder's
  // problem is shown.
  const std::optional<RepoFolderProblem> problem =
      values.problem ? values.problem
                     : (values.pickerFailed ? std::optional(RepoFolderProblem::pickerFailed) : std::nullopt);
  problem_->setText(problem ? folderProblemText(*problem) : QString());
  // Hidden rather than just empty, so that the line takes no height in the column.
  problem_->setVisible(problem.has_value());
}

void ProjectFolderField::showIcon() {
  icon_->setPixmap(lineIcon(values_.folder ? drawFolder : drawFolderOpen, palette()).pixmap(kIconSize, kIconSize));
}

void ProjectFolderField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool oneRow = event->size().width() >= kOneRowFrom;
  if (oneRow != oneRow_) arrange(oneRow);
}

void ProjectFolderField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The pixmap keeps the colours it was drawn with, so a palette change redraws it even though the
  // folder is the same.
  if (event->type() == QEvent::PaletteChange) showIcon();
}

void ProjectFolderField::arrange(bool oneRow) {
  oneRow_ = oneRow;
  // The button moves between the end of the path's row and its own line under that row.
  pathRow_->removeWidget(button_);
  // The button sits in one of the two layouts, or in neither on the first call; removing it from a
  // layout that does not hold it does nothing.
  column_->removeWidget(button_);
  // In the column the caption is item 0 and the path's row item 1, so index 2 puts the button
  // right under the path and above the problem line.
  if (oneRow)
    pathRow_->addWidget(button_, 0, Qt::AlignVCenter);
  else
    column_->insertWidget(2, button_, 0, Qt::AlignLeft);
  // Tells the surrounding layout that the field's height may have changed with the move.
  updateGeometry();
}

} // namespace corvane
