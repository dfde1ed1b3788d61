/*
 * Implements the FilePicker interface with Qt dialogs whose results arrive through coroutines; a
 * cancelled dialog gives an empty list or nullopt.
 */
#pragma once

#include "platform/file_picker.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

// File dialogs of the toolkit, modal to the main window.
class QtFilePicker : public FilePicker {
 public:
  explicit QtFilePicker(QWidget* parent) : parent_(parent) {}

  QCoro::Task<QStringList> openFiles(QString title, QList<FileTypeGroup> groups, QString startFolder,
                                     bool allowMultiple) override;
  QCoro::Task<std::optional<QString>> saveLocation(QString title, QString suggestedName, QList<FileTypeGroup> groups,
                                                   QString startFolder) override;
  QCoro::Task<std::optional<QString>> folder(QString title, QString startFolder, QString acceptLabel = {}) override;

 private:
  // Becomes null by itself when the widget is destroyed; a dialog made after that has no parent.
  QPointer<QWidget> parent_;
};

} // namespace corvane
