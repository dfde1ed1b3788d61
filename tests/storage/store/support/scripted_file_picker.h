#pragma once

#include "platform/file_picker.h"

#include <QStringList>

#include <optional>
#include <stdexcept>

namespace corvane::test {

// Stands in for the native file dialogs: answers with the files, save path or folders a test
// sets, or as if the user cancelled, and records what each dialog was asked to show.
class ScriptedFilePicker : public FilePicker {
 public:
  QStringList nextFiles;
  std::optional<QString> nextSavePath;
  // Answers of the folder dialog in turn; once they run out, `nextFolder` answers.
  QList<std::optional<QString>> folders;
  std::optional<QString> nextFolder;
  // The folder dialog cannot be opened: it throws instead of answering.
  bool folderFails = false;
  int opened = 0;

  QCoro::Task<QStringList> openFiles(QString, QList<FileTypeGroup> groups, QString, bool) override {
    ++opened;
    lastGroups = std::move(groups);
    co_return QStringList(nextFiles);
  }
  QCoro::Task<std::optional<QString>> saveLocation(QString, QString suggestedName, QList<FileTypeGroup> groups,
                                                   QString) override {
    ++opened;
    suggestedNames << suggestedName;
    lastGroups = std::move(groups);
    co_return std::optional<QString>(nextSavePath);
  }
  QCoro::Task<std::optional<QString>> folder(QString title, QString, QString acceptLabel = {}) override {
    ++opened;
    folderTitles << title;
    folderLabels << acceptLabel;
    if (folderFails) throw std::runtime_error("no folder dialog on this system");
    if (!folders.isEmpty()) co_return folders.takeFirst();
    co_return std::optional<QString>(nextFolder);
  }

  QList<FileTypeGroup> lastGroups;
  QStringList suggestedNames;
  QStringList folderLabels;
  QStringList folderTitles;
};

} // namespace corvane::test
