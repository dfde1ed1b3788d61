/*
 * Runs an import started on the home screen, from the file picker to the summary message.
 * importFromHome splits the chosen paths: share files go one by one to the share import, and the
 * rest go together to importFiles. There a worker reads and parses them, the result is compared
 * with the stored maps, the user is asked where copies compete, and only then is anything written.
 * The shared importRunning flag stays set for the whole of importFromHome, waits included.
 */
#include "interchange/ui/import_from_home.h"

#include "app/frame/message_bar.h"
#include "app/log/app_error.h"
#include "app/log/error_kind.h"
#include "app/log/errors.h"
#include "app/log/log.h"
#include "model/commands/undo_histories.h"
#include "storage/store/run_on_worker.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace corvane {

namespace {

// The message bar can be destroyed while an import waits; the pointer is then null and the text is
// dropped.
void show(const QPointer<MessageBarHost>& messages, const QString& text) {
  if (messages) showMessageBar(*messages, text);
}

bool isShareFile(const QString& path) { return QFileInfo(path).fileName().toLower().endsWith(QLatin1String(".cvshare")); }

// The file's content, or why it was not read; the size is checked before any byte is read.
std::optional<QByteArray> readChosenFile(const QString& path, QString& why) {
  QFile file(path);
  if (QFileInfo(path).size() > maxImportFileBytes) {
    why = QStringLiteral("The file is larger than 256 MiB");
    return std::nullopt;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    why = QStringLiteral("The file could not be opened");
    return std::nullopt;
  }
  // Asks for one byte more than the limit, so a file that grew after the size check is still
  // noticed: the extra byte makes the result larger than the limit.
  QByteArray bytes = file.read(maxImportFileBytes + 1);
  if (bytes.size() > maxImportFileBytes) {
    why = QStringLiteral("The file is larger than 256 MiB");
    return std::nullopt;
  }
  return bytes;
}

// An unreadable file does not stop the others: it is logged and listed as failed, and the rest are
// still parsed. In the result, files that could not be read come before those that could not be
// parsed.
ImportReadResult readFilesAt(const QStringList& paths, const ImporterRegistry& importers, const QFont& font) {
  QList<PickedImportFile> files;
  QList<FailedImportFile> unread;
  for (const QString& path : paths) {
    const QString name = QFileInfo(path).fileName();
    QString why;
    if (auto bytes = readChosenFile(path, why)) {
      files.append({name, std::move(*bytes)});
    } else {
      Log::warn(QStringLiteral("[backup] a chosen file could not be read"), {TextLogField(QStringLiteral("err"), why)});
      unread.append({name, why});
    }
  }
  NodeMeasurer measurer(font);
  ImportReadResult result = readChosenFiles(files, importers, measurer);
  result.failed = unread + result.failed;
  return result;
}

// One competing or incomplete entry is enough to ask; entries with other arrivals raise no
// question.
bool needsChoice(const QList<ArrivalEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const ArrivalEntry& entry) {
    return entry.arrival == MapArrival::fileNewer || entry.arrival == MapArrival::hereNewer || entry.arrival == MapArrival::incomplete;
  });
}

// Keeps its own reference to the flag and clears it on every way out, exceptions included. It sets
// the flag without testing it, so the caller must test first.
struct Running {
  std::shared_ptr<bool> flag;
  explicit Running(std::shared_ptr<bool> f) : flag(std::move(f)) { *flag = true; }
  ~Running() { *flag = false; }
};

} // namespace

QCoro::Task<> refuseShareFile(InterchangeHomeContext, QString) {
  throw UnsupportedError(QStringLiteral("Opening share files is not available yet."));
  // Makes the function a coroutine, so the exception is stored in the task and comes out where the
  // task is awaited.
  co_return;
}

QList<FileTypeGroup> importFileTypeGroups() {
  return {{QStringLiteral("Mind maps"), {QStringLiteral("mm"), QStringLiteral("xmind"), QStringLiteral("cvshare")}},
          {QStringLiteral("Shared map (encrypted)"), {QStringLiteral("cvshare")}}};
}

QCoro::Task<> importFromHome(ImportServices services, InterchangeHomeContext home) {
  // There is no wait between this test and the setting of the flag below, so a second press cannot
  // slip in between them.
  if (*services.importRunning) co_return;
  const Running running(services.importRunning);
  QStringList paths;
  try {
    auto choosing = services.filePicker->openFiles(QStringLiteral("Import"), importFileTypeGroups(), QString(), true);
    paths = co_await std::move(choosing);
  } catch (...) {
    Log::warn(QStringLiteral("[import] the chosen file could not be read"), {ErrorLogField(QStringLiteral("err"), std::current_exception())});
    if (home.shown()) show(home.messages, QStringLiteral("Could not read the file. Choose it again."));
    co_return;
  }
  if (paths.isEmpty() || !home.shown()) co_return;

  QStringList others;
  for (const QString& path : paths) {
    if (!isShareFile(path)) {
      others.append(path);
      continue;
    }
    if (!home.shown()) co_return;
    // The try block sits inside the loop so that a refused share file shows its message and the
    // next file still gets its turn.
    try {
      auto importing = services.importShareFile(home, path);
      co_await std::move(importing);
      if (home.shown() && home.refreshList) home.refreshList();
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      Log::warn(QStringLiteral("[import] a share file was not imported"), {ErrorLogField(QStringLiteral("err"), error)});
      if (home.shown()) show(home.messages, refusalMessage(error));
    }
  }
  if (others.isEmpty() || !home.shown()) co_return;
  // Moving the services away is harmless to the running flag, because the guard above holds its
  // own reference.
  auto importing = importFiles(std::move(services), home, std::move(others));
  co_await std::move(importing);
}

QCoro::Task<> importFiles(ImportServices services, InterchangeHomeContext home, QStringList paths) {
  const QPointer<MessageBarHost> messages = home.messages;
  const ImporterRegistry* importers = services.importers;
  QStringList names;
  for (const QString& path : paths) names.append(QFileInfo(path).fileName());
  // A single file of unknown format is refused before a worker is started. With several files, one
  // unknown format must not stop the others, so no check is made here.
  if (names.size() == 1 && !importers->forExtension(names.first())) {
    show(messages, QStringLiteral("Unsupported format: ") + names.first());
    co_return;
  }
  try {
    // Widgets may be used only on the UI thread, so the font is copied here and the worker
    // measures nodes with the copy.
    const QFont font = home.screen ? home.screen->font() : QFont();
    auto reading = runOnWorker([paths, importers, font] { return readFilesAt(paths, *importers, font); });
    const ImportReadResult read = co_await std::move(reading);
    const QList<ArrivalEntry> entries = compareWithStoredMaps(services.histories->database(), read.maps);
    // Nothing has been written yet, so leaving the home screen while the files are read drops the
    // import without a trace.
    if (!home.shown()) co_return;
    QSet<QString> useFile;
    if (needsChoice(entries)) {
      auto choosing = services.chooseExistingMaps(home, entries);
      const std::optional<QSet<QString>> choice = co_await std::move(choosing);
      // Cancelling the question gives up the whole import, including maps that raised no question.
      // An empty set is different: it is an answer, and the import goes on.
      if (!choice) co_return;
      useFile = *choice;
    }
    const ImportCounts counts = writeImportEntries(*services.histories, entries, useFile);
    if (home.refreshList) home.refreshList();
    if (const QString summary = importSummary(counts, read.failed, names, entries); !summary.isEmpty()) show(messages, summary);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    Log::error(QStringLiteral("[import] import failed"), {}, error, describeError(error).stackTrace);
    // Maps written before the failure stay; the list shows them.
    if (home.refreshList) home.refreshList();
    show(messages, QStringLiteral("Import failed: ") + errorText(error));
  }
}

} // namespace corvane
