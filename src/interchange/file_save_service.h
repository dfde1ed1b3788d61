#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane {

class FilePicker;

// Saves bytes where the user chooses in the platform's save dialog: the one road for a single
// exported file (a sheet, a share file).
class FileSaveService {
 public:
  explicit FileSaveService(FilePicker& picker) : picker_(picker) {}

  // Asks for a location with `baseName`.`extension` suggested, then writes the bytes there whole
  // on a worker and returns the path; none when the user cancelled. An existing file is always
  // replaced; a failed write throws and keeps it as it was.
  QCoro::Task<std::optional<QString>> saveBytesWithDialog(QByteArray bytes, QString extension, QString baseName);

 private:
  FilePicker& picker_;
};

} // namespace corvane
