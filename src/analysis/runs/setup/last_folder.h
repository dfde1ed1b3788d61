#pragma once

#include "settings/tracked_settings.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane {

// The folder the set-up dialog accepted last ("code_analysis_last_folder"), offered again when it
// opens. None when it is not stored, not a non-empty text, or the settings cannot be read
// (logged).
QCoro::Task<std::optional<QString>> readLastFolder(TrackedSettings& settings);

// Stores `path` as the last folder with an edit of that one key, so a write of another key made
// meanwhile (the pace at a run's end) is kept. A failure is logged and otherwise ignored.
QCoro::Task<> saveLastFolder(TrackedSettings& settings, QString path);

} // namespace corvane
