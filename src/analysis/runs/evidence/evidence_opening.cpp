/*
 * Checks the cited file on disk, then hands the checked target to the opener, and turns each way
 * this can end into the text for the row. Exceptions from the check, the opener and the clipboard
 * are all caught here.
 */
#include "analysis/runs/evidence/evidence_opening.h"

#include "analysis/runs/evidence/evidence_file_check.h"
#include "app/log/log.h"
#include "platform/clipboard_service.h"
#include "platform/local_file_opener.h"

namespace corvane {
namespace {

void logNotOpened(LogField reason) {
  Log::warn(QStringLiteral("[code-analysis] an evidence file could not be opened"),
            LogFields{std::move(reason), PathLogField(QStringLiteral("file"))});
}

} // namespace

QString openEvidenceFile(const QString& root, const ResolvedEvidencePath& resolved, LocalFileOpener& opener,
                         ClipboardService& clipboard) {
  EvidenceFileCheck check;
  try {
    check = checkEvidenceFile(root, resolved);
  } catch (...) {
    // A check that throws reads as a missing file, and nothing is handed to the opener.
    return evidence_text::missing;
  }
  if (check.state == EvidenceFileState::missing) return evidence_text::missing;
  if (check.state == EvidenceFileState::outside) return evidence_text::outside;

  try {
    // A false return and an exception are logged differently, but both go on to the clipboard copy
    // below.
    if (check.reveal ? opener.reveal(check.target) : opener.open(check.target)) return {};
    logNotOpened(EnumLogField(QStringLiteral("err"), QStringLiteral("no_handler")));
  } catch (...) {
    logNotOpened(ErrorLogField(QStringLiteral("err"), std::current_exception()));
  }
  try {
    clipboard.copy(resolved.filePath);
  } catch (...) {
    // The message still tells the user the file was not shown.
  }
  return evidence_text::notOpened;
}

} // namespace corvane
