#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// A named group of file types offered by an open or save dialog ("Mind maps": mm, xmind).
struct FileTypeGroup {
  QString label;
  QStringList extensions;  // without the dot
};

// Open, save and folder dialogs. Each returns nothing when the user cancels. A save dialog adds the
// first extension of its first group to a name typed without one.
class FilePicker {
 public:
  virtual ~FilePicker() = default;
  virtual QCoro::Task<QStringList> openFiles(QString title, QList<FileTypeGroup> groups, QString startFolder,
                                             bool allowMultiple) = 0;
  virtual QCoro::Task<std::optional<QString>> saveLocation(QString title, QString suggestedName,
                                                           QList<FileTypeGroup> groups, QString startFolder) = 0;
  // `acceptLabel` names the confirm button ("Export here"); empty keeps the platform's own.
  virtual QCoro::Task<std::optional<QString>> folder(QString title, QString startFolder, QString acceptLabel = {}) = 0;
};

// The name filter text of a file dialog: "Mind maps (*.mm *.xmind);;Share files (*.cvshare)".
QString nameFilterText(const QList<FileTypeGroup>& groups);

} // namespace corvane
