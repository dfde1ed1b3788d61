#pragma once

#include "analysis/runs/status/run_panel_lines.h"

#include <QIcon>
#include <QPalette>

namespace corvane {

// The mark in front of an ended run's headline: a check, a stop square, an error mark in
// `errorColor`, an undo arrow. The spinner is a widget of its own.
QIcon runMarkIcon(RunPanelMark mark, const QPalette& palette, const QColor& errorColor);
// The icon buttons of a narrow panel.
QIcon playIcon(const QPalette& palette);
QIcon undoIcon(const QPalette& palette);
QIcon closeIcon(const QPalette& palette);

} // namespace corvane
