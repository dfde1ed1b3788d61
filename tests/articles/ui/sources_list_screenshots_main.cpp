// Writes screenshots of the sources list under an answer, open, light and dark, for looking at by
// eye: sources_list_screenshots <folder>.
#include "app/ui/theme.h"
#include "articles/ui/sources_list.h"
#include "recording_url_launcher.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Fusion draws from the palette on every platform, where a native style may ignore parts of it.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(folder);
  corvane::test::RecordingUrlLauncher launcher;
  const QList<corvane::PaperSource> sources{
      {"2409.12345", "Surface codes with lower thresholds <b>x</b> & y", "https://arxiv.org/abs/2409.12345"},
      {"hep-th/9901001", "Old strings", "https://arxiv.org/abs/hep-th/9901001"}};
  for (const bool dark : {false, true}) {
    // Set before the list is built, so each pass creates its widgets in the right colours.
    QApplication::setPalette(dark ? corvane::darkPalette() : corvane::lightPalette());
    corvane::SourcesList list(sources, launcher);
    list.resize(420, 160);
    list.setAutoFillBackground(true);
    list.show();
    // Opening is animated, so the 400 ms event loop below lets the body reach its full height
    // before the picture is taken.
    list.setOpen(true);
    QEventLoop wait;
    QTimer::singleShot(400, &wait, &QEventLoop::quit);
    wait.exec();
    // Gives sources_list_light.png and then sources_list_dark.png.
    list.grab().save(QDir(folder).filePath(QStringLiteral("sources_list_%1.png").arg(dark ? "dark" : "light")));
  }
  return 0;
}
