#pragma once

#include "settings/theme_mode_notifier.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QStyle;

namespace corvane {

inline const QColor kSeedColor{0x3A, 0x7B, 0xD5};

enum class ColorScheme;

// Light and dark palettes generated from one seed colour: surfaces tinted by its hue, the seed
// (lightened for dark surfaces) as the accent.
QPalette lightPalette(const QColor& seed = kSeedColor);
QPalette darkPalette(const QColor& seed = kSeedColor);

// The palette for a theme mode; "system" follows the desktop's colour scheme.
QPalette paletteFor(ThemeMode mode, ColorScheme systemScheme, const QColor& seed = kSeedColor);

// Fusion, with passphrases hidden as "•" and check boxes outlined to stand out from both themes.
QStyle* makeApplicationStyle();

// The factor all text is scaled by: the system's text scale times the user's setting.
double effectiveTextScale(double systemScale, double userScale);

} // namespace corvane
