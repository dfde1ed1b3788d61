#pragma once

#include <QColor>

namespace corvane {

enum class AnalysisMarkKind;

// The colours the canvas paints with, named by the role they play there.
struct CanvasTheme {
  QColor page;   // behind the scene
  QColor accent; // the root, selection, drag glow
  QColor onAccent;
  QColor surface; // node boxes without a colour
  QColor onSurface;
  QColor outline;
  QColor connector;
  QColor relation;
  QColor markStale;
  QColor markIncomplete;
  QColor markTruncated;
  QColor panel; // zoom controls, hint card, chips

  QColor markColor(AnalysisMarkKind kind) const;
  bool operator==(const CanvasTheme&) const = default;

  static CanvasTheme light();
  static CanvasTheme dark();
};

} // namespace corvane
