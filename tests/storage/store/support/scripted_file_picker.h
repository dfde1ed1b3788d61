#pragma once

#include "platform/file_picker.h"

#include <QStringList>

#include <optional>
#include <stdexcept>

namespace corvane::test {

// Stands in for the native file dialogs: answers with the files, save path or folders a test
// sets, as if the user cancelled, or as a dialog that fails to open, and records what each
// dialog was asked to show.
class ScriptedFilePicker : public FilePicker {
 public:
  QStringList nextFiles;
  std::optional<QString> nextSavePath;
  // Answers of the folder dialog in turn; once they run out, `nextFolder` answers.
  QList<std::optional<QString>> folders;
  std::optional<QString> nextFolder;
  // Set: the folder dialog cannot be opened and throws this text.
  std::optional<QString> folderFailure;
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
  QCoro::Task<std::optional<QString>> folder(QString title, QString startFolder, QString acceptLabel = {}) override {
    ++opened;
    folderTitles << title;
    folderLabels << acceptLabel;
    folderStarts << startFolder;
    if (folderFailure) throw std::runtime_error(folderFailure->toStdString());
    if (!folders.isEmpty()) co_return folders.takeFirst();
    co_return std::optional<QString>(nextFolder);
  }

  QList<FileTypeGroup> lastGroups;
  QStringList suggestedNames;
  QStringList folderLabels;
  QStringList folderTitles;
  QStringList folderStarts;
};

} // namespace corvane::test
