#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace corvane::test {

// The contrast ratio of two opaque colours as accessibility guidelines define it, 1 to 21.
inline double contrastRatio(const QColor& a, const QColor& b) {
  const auto linear = [](float channel) {
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const auto luminance = [&](const QColor& c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far `pixel` lies from the blends of `background` and `ink` (0 on the line between them),
// in 0..255 steps of the farthest channel.
inline int offBlend(const QColor& pixel, const QColor& background, const QColor& ink) {
  const int from[] = {background.red(), background.green(), background.blue()};
  const int to[] = {ink.red(), ink.green(), ink.blue()};
  const int at[] = {pixel.red(), pixel.green(), pixel.blue()};
  // The blend nearest the pixel: its share t of the ink, projected onto the line between the two.
  double along = 0, length = 0;
  for (int c = 0; c < 3; ++c) {
    along += double(at[c] - from[c]) * (to[c] - from[c]);
    length += double(to[c] - from[c]) * (to[c] - from[c]);
  }
  const double t = length == 0 ? 0.0 : std::clamp(along / length, 0.0, 1.0);
  int farthest = 0;
  for (int c = 0; c < 3; ++c) {
    const int blend = int(std::lround(from[c] + (to[c] - from[c]) * t));
    farthest = std::max(farthest, std::abs(at[c] - blend));
  }
  return farthest;
}

// Whether what is drawn in `area` of `image` is drawn in `ink` over `background`: some pixels are the
// ink itself and every other one is a blend of the two (the edges of smoothed shapes and text).
inline bool drawnIn(const QImage& image, const QRect& area, const QColor& ink, const QColor& background,
                    int tolerance = 24) {
  int inked = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (offBlend(pixel, background, ink) > tolerance) return false;
      if (offBlend(pixel, ink, ink) <= tolerance) ++inked;
    }
  }
  return inked > 0;
}

} // namespace corvane::test
