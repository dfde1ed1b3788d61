#pragma once

#include "runtimes/downloads/download_sheet_model.h"

#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace corvane::runtimes {

// One model of the downloads sheet ("download-row-" + model id). It keeps its widgets and
// changes only what its texts change; the error box is made anew when its text changes.
class ModelDownloadRow : public QWidget {
  Q_OBJECT
 public:
  ModelDownloadRow(const QString& modelId, const QString& endpoint, const QString& runtimeName,
                   std::function<void(DownloadAction)> act, QWidget* parent = nullptr);

  void setTexts(const DownloadRowTexts& texts);
  // The row for `entry`; an entry equal to the last one shown costs a comparison only.
  void setEntry(const ModelDownloadEntry& entry, const QString& runtimeId, bool supportsDownloads);
  const DownloadRowTexts& texts() const { return texts_; }
  // How often `setTexts` found something to change, for the tests of rows left alone.
  int updates() const { return updates_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QLabel* label(const QString& key, QWidget* parent);
  void paintIcons();

  QString modelId_;
  QString endpoint_;
  QString runtimeName_;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* size_;
  QLabel* status_;
  QProgressBar* bar_;
  QWidget* stats_;
  QLabel* bytes_;
  QLabel* estimate_;
  QLabel* rate_;
  QLabel* eta_;
  QLabel* note_;
  QVBoxLayout* errorSlot_;
  QWidget* error_ = nullptr;
  QLabel* completedMark_;
  std::map<DownloadAction, QPushButton*> buttons_;
  DownloadRowTexts texts_;
  std::optional<ModelDownloadEntry> entry_;
  bool shownOnce_ = false;
  bool cancelDetaches_ = false;
  int updates_ = 0;
};

} // namespace corvane::runtimes
