#pragma once

#include "app/frame/app_dialog.h"
#include "app/frame/dialog_closed.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QString>

#include <optional>

namespace corvane {

// Asks for a map name: the field starts with `initialName` wholly selected. Submitting takes the
// text without surrounding white space; an empty result keeps the dialog open.
class MapNameDialog : public AppDialog {
  Q_OBJECT
 public:
  MapNameDialog(std::optional<QString> initialName, const QString& title, const QString& confirmLabel,
                QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  // The submitted name; nothing after Cancel, Escape or any other way of closing.
  const std::optional<QString>& name() const { return name_; }

  void submit();

 private:
  QLineEdit* field_;
  std::optional<QString> name_;
};

// "New mind map" / "Create" and "Rename map" / "Rename" with the current title.
QCoro::Task<std::optional<QString>> askNewMapName(QWidget* parent);
QCoro::Task<std::optional<QString>> askRenamedMapName(QWidget* parent, QString currentTitle);

// "Delete “<title>”?": true only when the user pressed Delete.
QCoro::Task<bool> deleteMapConfirmation(QWidget* parent, QString title);

} // namespace corvane
