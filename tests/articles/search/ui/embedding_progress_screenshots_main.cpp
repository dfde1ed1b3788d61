// Writes screenshots of the embedding progress sheet (indexing with an estimate, and an error),
// light and dark, for looking at by eye: embedding_progress_screenshots <folder>.
#include "app/ui/theme.h"
#include "articles/search/ui/embedding_progress_panel.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

namespace {

// Brings a fresh notifier to the wanted state before the panel is made, then saves the panel as an
// image. The failure comes after the indexing step, so the error picture is of a task that was
// already under way.
void shoot(const QString& folder, const QString& name, bool dark, bool failed) {
  QApplication::setPalette(dark ? corvane::darkPalette() : corvane::lightPalette());
  corvane::EmbeddingProgressNotifier progress;
  progress.start(200);
  const QDateTime started = *progress.value().startedAt;
  progress.indexing(80, 200);
  if (failed) progress.fail(QStringLiteral("Embedding model failed to load: all-minilm-l6-v2"));
  // The clock stands still at 40 s after the start: 80 nodes at 0.5 s each, so the 120 left give
  // an estimate of 60 s.
  corvane::EmbeddingProgressPanel panel(progress, [] {}, [started] { return started.addSecs(40); });
  panel.resize(520, 300);
  panel.setAutoFillBackground(true);
  panel.show();
  // Lets the events queued by show() run before the panel is painted into the image.
  QApplication::processEvents();
  panel.grab().save(QDir(folder).filePath(name));
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Fusion draws from the palette and looks alike on each platform, so the light and dark pictures
  // can be compared.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(folder);
  for (const bool dark : {false, true}) {
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    shoot(folder, QStringLiteral("embedding_sheet_indexing_%1.png").arg(theme), dark, false);
    shoot(folder, QStringLiteral("embedding_sheet_error_%1.png").arg(theme), dark, true);
  }
  return 0;
}
