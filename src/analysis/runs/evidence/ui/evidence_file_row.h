#pragma once

#include "analysis/runs/evidence/evidence_path.h"
#include "analysis/runs/evidence/ui/evidence_services.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace corvane {

// One cited file of a node: a file sign, the path fitted to the row's width and, for a well-formed
// path, a button that opens the file or shows it in its folder, disabled while the project folder
// is unknown. What went wrong shows under the row.
class EvidenceFileRow : public QWidget {
  Q_OBJECT
 public:
  // Told the row's new message (empty once the file was shown), so it outlives the row.
  using MessageChanged = std::function<void(const QString& storedPath, const QString& message)>;

  EvidenceFileRow(QString storedPath, std::optional<QString> projectFolder, EvidenceServices services,
                  QString message = {}, MessageChanged messageChanged = {}, QWidget* parent = nullptr);

  const QString& storedPath() const { return storedPath_; }
  const std::optional<ResolvedEvidencePath>& resolved() const { return resolved_; }
  bool valid() const { return valid_; }
  QString message() const;

  // What pressing the button does: checks the file, shows it, and sets the message.
  void openFile();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setMessage(const QString& message);
  void updateAction();
  void fitPath();

  QString storedPath_;
  std::optional<QString> projectFolder_;
  std::optional<ResolvedEvidencePath> resolved_;
  bool valid_ = false;
  EvidenceServices services_;
  MessageChanged messageChanged_;
  QLabel* sign_ = nullptr;
  QLabel* path_ = nullptr;
  QToolButton* action_ = nullptr;
  QLabel* message_ = nullptr;
};

} // namespace corvane
