#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

namespace corvane {

// The glyphs of the editor's app bar that no node action shares.
enum class EditorBarIcon { back, undo, redo, settings };

// In the palette's text colour (or `color`), dimmed when disabled.
QIcon editorBarIcon(EditorBarIcon icon, const QPalette& palette, QColor color = {});

} // namespace corvane
