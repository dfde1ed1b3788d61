#pragma once

#include "app/frame/app_dialog.h"
#include "interchange/ui/export_services.h"
#include "model/map_document.h"

#include <QCoroTask>

#include <optional>

class QCheckBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace corvane {

// Exports one sheet of a map as a Freeplane ".mm" file, after the user acknowledged that the file
// is not encrypted.
class ExportMapDialog : public AppDialog {
  Q_OBJECT
 public:
  ExportMapDialog(ExportServices services, QString mapId, QString mapTitle, QWidget* parent = nullptr);

  // Loads the map; the dialog shows the loaded state once it completes.
  QCoro::Task<> load();
  // The Export action; does nothing unless the map is loaded, a sheet chosen, the acknowledgement
  // ticked and no export running.
  QCoro::Task<> exportSheetAsFreeplane();

 private:
  // Adds what the loaded map offers: the unreadable line or the sheet list.
  void showLoaded();
  void refresh();
  QCoro::Task<std::optional<QString>> saveToLocation(QByteArray bytes, QString baseName);

  ExportServices services_;
  QString mapId_;
  QString mapTitle_;
  std::optional<MapDocument> document_;
  std::optional<QString> selectedSheetId_;
  bool unreadable_ = false;
  bool acknowledged_ = false;
  bool busy_ = false;
  std::optional<QString> errorText_;

  QVBoxLayout* stateArea_ = nullptr;
  QList<QPair<QString, QRadioButton*>> sheetRows_;
  QCheckBox* understood_ = nullptr;
  QLabel* errorLine_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* confirm_ = nullptr;
};

// Shows the dialog over `from` and completes when it closes.
QCoro::Task<> openExportMapDialog(ExportServices services, QWidget* from, QString mapId, QString mapTitle);

} // namespace corvane
