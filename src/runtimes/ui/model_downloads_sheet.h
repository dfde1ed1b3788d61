#pragma once

#include "runtimes/downloads/download_sheet_model.h"
#include "runtimes/downloads/model_download_manager.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include <map>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace corvane::runtimes {

class ModelDownloadRow;

// Asks before partial data goes; true only for "Delete".
using DiscardConfirmation = std::function<QCoro::Task<bool>(QWidget* parent, ModelDownload download)>;
QCoro::Task<bool> confirmDiscard(QWidget* parent, ModelDownload download);

// The models of one runtime at one endpoint, grouped as Ongoing, Failed, Completed and Available,
// with what each can do. Rows follow the manager's registry live; a row whose texts did not change
// is left alone.
class ModelDownloadsSheet : public QDialog {
  Q_OBJECT
 public:
  struct Services {
    ModelDownloadManager* manager = nullptr;
    LocalRuntimeDrivers* drivers = nullptr;
    DiscardConfirmation confirm = confirmDiscard;
  };
  ModelDownloadsSheet(Services services, QString endpoint, QString runtimeId, QWidget* parent);

  // The inventory as the sheet opened, once it has come.
  const std::optional<InstalledModelsReport>& report() const { return report_; }
  ModelDownloadRow* row(const QString& sectionKey, const QString& modelId) const;
  // Builds the list from the registry as it is now.
  void rebuild();
  // Updates the rows of the records `touched`, or the whole list when a record changes section,
  // is new or nothing names what changed.
  void follow(const QList<DownloadKey>& touched);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QCoro::Task<> refresh();
  void act(const QString& modelId, DownloadAction action);
  QCoro::Task<> discard(DownloadKey key);

  Services services_;
  QString endpoint_;
  QString runtimeId_;
  QString runtimeName_;
  bool supportsDownloads_ = false;
  std::optional<InstalledModelsReport> report_;
  bool refreshStarted_ = false;
  QLabel* icon_ = nullptr;
  QLabel* unreachable_;
  QLabel* empty_;
  QVBoxLayout* list_;
  QStringList order_;  // section keys and row keys, as laid out
  std::map<QString, QLabel*> headers_;
  std::map<QString, ModelDownloadRow*> rows_;  // by section key, "/", model id
  std::map<QString, QStringList> sectionsOf_;   // model id to the keys of the sections it is in
};

// Opens the sheet along the bottom of `parent`'s window, up to three quarters of its height,
// and completes when it closes.
QCoro::Task<> showModelDownloadsSheet(ModelDownloadsSheet::Services services, QWidget* parent, QString endpoint, QString runtimeId);

} // namespace corvane::runtimes
