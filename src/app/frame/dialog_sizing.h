#pragma once

#include <QSize>

namespace corvane {

struct SizeConstraints {
  QSize minimum;
  QSize maximum;
  bool operator==(const SizeConstraints&) const = default;
};

// Exactly the screen's size while expanded, else `normal`.
SizeConstraints fitDialogToScreen(const SizeConstraints& normal, bool expanded, QSize screen);

// A dialog's height for a screen: a fraction of it within bounds, leaving 64 pixels of room.
double computeDialogHeight(QSize screen, double fraction = 0.75, double minimum = 440, double maximum = 700);

// A small dialog's width in a window: `preferred`, narrower to keep 16 pixels each side, never below 320.
int dialogWidthIn(QSize window, int preferred);

} // namespace corvane
