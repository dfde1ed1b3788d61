#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace corvane {

class AnalysisActions;

// The status area's Revert for the latest run of the sheet: the preview over `screen`, then the
// revert once the user confirmed while the screen is still shown. The refusal to show, or none
// (pushed, cancelled, or nothing to revert).
QCoro::Task<std::optional<QString>> revertFromStatusArea(AnalysisActions& actions, QString mapId, QString sheetId, QWidget* screen);

} // namespace corvane
