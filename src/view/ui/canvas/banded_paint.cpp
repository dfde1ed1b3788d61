#include "view/ui/canvas/banded_paint.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <optional>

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

namespace {

// Which band of which run may be painted next: the first, in the runs' order, whose earlier
// overlapping bands are all painted and whose run's run but one before it is done.
class RunSchedule {
 public:
  explicit RunSchedule(const std::vector<std::vector<QRect>>& runs) : runs_(runs), unpainted_(runs.size()) {
    for (size_t run = 0; run < runs.size(); ++run) {
      unpainted_[run] = runs[run].size();
      painted_.emplace_back(runs[run].size(), false);
      for (size_t band = 0; band < runs[run].size(); ++band) bands_.push_back({run, band});
    }
    taken_.assign(bands_.size(), false);
  }

  struct Band {
    size_t run;
    size_t band;
  };

  // The next band to paint, waiting while every band left waits for others; none once all are
  // taken.
  std::optional<Band> take() {
    std::unique_lock lock(mutex_);
    for (;;) {
      while (firstUntaken_ < bands_.size() && taken_[firstUntaken_]) ++firstUntaken_;
      if (firstUntaken_ == bands_.size()) return std::nullopt;
      for (size_t k = firstUntaken_; k < bands_.size(); ++k)
        if (!taken_[k] && mayStart(bands_[k])) {
          taken_[k] = true;
          return bands_[k];
        }
      changed_.wait(lock);
    }
  }

  // Marks `band` painted; true when it was the last of its run.
  bool finish(const Band& band) {
    const std::lock_guard lock(mutex_);
    painted_[band.run][band.band] = true;
    changed_.notify_all();
    return --unpainted_[band.run] == 0;
  }

 private:
  bool mayStart(const Band& band) const {
    if (band.run >= 2 && unpainted_[band.run - 2] != 0) return false;
    const QRect& rows = runs_[band.run][band.band];
    for (size_t run = 0; run < band.run; ++run)
      for (size_t other = 0; other < runs_[run].size(); ++other)
        if (!painted_[run][other] && runs_[run][other].intersects(rows)) return false;
    return true;
  }

  const std::vector<std::vector<QRect>>& runs_;
  std::vector<Band> bands_; // in the runs' order
  std::vector<bool> taken_;
  size_t firstUntaken_ = 0;
  std::vector<std::vector<bool>> painted_;
  std::vector<size_t> unpainted_; // per run
  std::mutex mutex_;
  std::condition_variable changed_;
};

} // namespace

void paintRunsInBands(QImage& image, const std::vector<std::vector<QRect>>& runs, const RunBandPaint& paintBand,
                      const std::function<void(size_t run)>& runPainted) {
  size_t widest = 0;
  for (const std::vector<QRect>& bands : runs) widest = std::max(widest, bands.size());
  if (widest == 0) return;
  // Detached here, once, before any band writes.
  uchar* const pixels = image.bits();
  const int width = image.width();
  const int height = image.height();
  const qsizetype bytesPerLine = image.bytesPerLine();
  const QImage::Format format = image.format();
  RunSchedule schedule(runs);
  // Safe on several threads: each band writes only its own rows of the pixels, and no other band
  // touches those rows meanwhile (overlapping bands are painted in turn); the schedule is read
  // and written under its lock. A thread takes whichever band may start next rather than a band
  // of its own, so no thread waits for a band that no thread has begun.
  runInParts(int(widest), [&](int) {
    while (const std::optional<RunSchedule::Band> next = schedule.take()) {
      const QRect& rows = runs[next->run][next->band];
      QImage sameImage(pixels, width, height, bytesPerLine, format);
      // Never empty (no band is thinner than a row): an empty system clip is none at all.
      sameImage.paintEngine()->setSystemClip(QRegion(rows));
      {
        QPainter painter(&sameImage);
        paintBand(painter, next->run, next->band, rows);
      }
      if (schedule.finish(*next) && runPainted) runPainted(next->run);
    }
  });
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
