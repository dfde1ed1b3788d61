#include "view/ui/canvas/banded_paint.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <latch>

namespace corvane {

namespace {

constexpr int thinnestBand = 48;
// A band for each core the process may run on, up to this many: with every curve's outline built
// once per frame, what a band repeats of the curves crossing it is small beside its rows' fill.
constexpr int mostBands = 16;

// Threads for the bands beyond the caller's, apart from the global pool, so that a band never
// waits behind other work (a replaced layer freed off the UI thread). Never destroyed: its idle
// threads end by themselves, and a paint waits for all its bands, so no band outlives its paint.
QThreadPool& bandThreads() {
  static QThreadPool* const pool = [] {
    auto* threads = new QThreadPool;
    threads->setMaxThreadCount(mostBands - 1);
    return threads;
  }();
  return *pool;
}

} // namespace

int bandsFor(int height) {
  const int threads = std::max(1, std::min(QThread::idealThreadCount(), mostBands));
  return std::clamp(height / thinnestBand, 1, threads);
}

void paintInBands(QImage& image, int bands, const BandPaint& paintBand, const QRect& within) {
  const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
  if (area.isEmpty()) return;
  bands = std::clamp(bands, 1, area.height());
  std::vector<QRect> rows(static_cast<size_t>(bands));
  for (int band = 0; band < bands; ++band) rows[size_t(band)] = bandRows(area, bands, band);
  paintInBands(image, rows, paintBand);
}

void paintInBands(QImage& image, const std::vector<QRect>& bands, const BandPaint& paintBand) {
  if (bands.empty()) return;
  if (bands.size() == 1 && bands.front() == image.rect()) {
    QPainter painter(&image);
    paintBand(painter, bands.front());
    return;
  }
  // Detached here, once, before any band writes.
  uchar* const pixels = image.bits();
  const int width = image.width();
  const int height = image.height();
  const qsizetype bytesPerLine = image.bytesPerLine();
  const QImage::Format format = image.format();
  const auto paintRows = [&](int band) {
    const QRect& rows = bands[size_t(band)];
    QImage sameImage(pixels, width, height, bytesPerLine, format);
    // Never empty (no band is thinner than a row): an empty system clip is none at all.
    sameImage.paintEngine()->setSystemClip(QRegion(rows));
    QPainter painter(&sameImage);
    paintBand(painter, rows);
  };
  runInParts(int(bands.size()), paintRows);
}

QRect bandRows(const QRect& area, int bands, int band) {
  bands = std::clamp(bands, 1, std::max(area.height(), 1));
  const int top = area.top() + area.height() * band / bands;
  return QRect(area.left(), top, area.width(), area.top() + area.height() * (band + 1) / bands - top);
}

void runInParts(int parts, const std::function<void(int part)>& work) {
  std::latch done(std::max(parts - 1, 0));
  for (int part = 1; part < parts; ++part)
    bandThreads().start([&work, &done, part] {
      work(part);
      done.count_down();
    });
  if (parts > 0) work(0);
  done.wait();
}

} // namespace corvane
