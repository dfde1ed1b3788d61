#pragma once

#include "platform/file_picker.h"

#include <QStringList>

#include <optional>

namespace corvane::test {

// Stands in for the native file dialogs: answers with the files or folder a test sets, or as if
// the user cancelled.
class ScriptedFilePicker : public FilePicker {
 public:
  QStringList nextFiles;
  std::optional<QString> nextFolder;
  int opened = 0;

  QCoro::Task<QStringList> openFiles(QString, QList<FileTypeGroup> groups, QString, bool) override {
    ++opened;
    lastGroups = std::move(groups);
    co_return QStringList(nextFiles);
  }
  QCoro::Task<std::optional<QString>> saveLocation(QString, QString, QList<FileTypeGroup>, QString) override {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<QString>> folder(QString, QString) override {
    ++opened;
    co_return std::optional<QString>(nextFolder);
  }

  QList<FileTypeGroup> lastGroups;
};

} // namespace corvane::test
