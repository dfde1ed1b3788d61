// Writes screenshots of the shared AI set-up views, light and dark, at 600 and 380 px, into the
// folder given as the first argument, for looking at by eye; not a test.
#include "ai/providers/ui/cloud_consent_dialog.h"
#include "ai/providers/ui/endpoint_privacy_notice.h"
#include "ai/providers/ui/usage_and_cost_panel.h"
#include "app/ui/theme.h"
#include "articles/search/ui/embedding_progress_strip.h"
#include "recording_url_launcher.h"
#include "screenshots_main.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace corvane {
namespace {

// Handling one event can post further ones, such as a layout request after a resize, so one pass
// may not be enough. The fixed count of ten keeps a widget that animates all the time from looping
// here forever.
void settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

// Lays `content` out in a window `width` wide, as tall as it needs, and saves the window.
void shootWidget(const QString& folder, const QString& name, int width, QWidget* content,
                 const std::function<void()>& prepare = {}) {
  // The window lives on the stack and adopts `content` through the layout, so the content is
  // deleted on return. Callers pass a fresh widget from new each time and must not touch it
  // afterwards.
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(16, 16, 16, 16);
  column->addWidget(content);
  column->addStretch(1);
  window.resize(width, 100);
  window.show();
  settle();
  // Runs once the content is laid out but before the height is measured, so whatever it unfolds is
  // included in the picture.
  if (prepare) prepare();
  settle();
  // heightForWidth() gives -1 when nothing in the layout depends on the width; the max() below
  // then falls back to the minimum size hint.
  const int height = window.heightForWidth(width);
  window.resize(width, std::max(height, window.minimumSizeHint().height()));
  settle();
  window.grab().save(QDir(folder).filePath(name));
}

void shootNotices(const QString& folder, const QString& suffix) {
  struct Reach {
    const char* name;
    EndpointReach reach;
    QString provider;
    bool hosted;
  };
  for (const Reach& r : {Reach{"public", EndpointReach::publicInternet, QStringLiteral("Ollama"), false},
                         Reach{"private", EndpointReach::privateNetwork, QStringLiteral("LM Studio"), false},
                         Reach{"hosted", EndpointReach::publicInternet, QStringLiteral("OpenAI"), true}}) {
    for (int width : {600, 380}) {
      // With the light suffix, the first picture becomes "notice_public_600_light.png".
      const QString base = QStringLiteral("notice_%1_%2").arg(QLatin1String(r.name)).arg(width);
      shootWidget(folder, base + suffix, width, new EndpointPrivacyNotice(r.reach, r.provider, r.hosted));
    }
    // A new notice is needed, because the ones above were deleted together with their windows.
    auto* notice = new EndpointPrivacyNotice(r.reach, r.provider, r.hosted);
    shootWidget(folder, QStringLiteral("notice_%1_380_expanded").arg(QLatin1String(r.name)) + suffix, 380, notice,
                [notice] {
                  if (auto* details = notice->findChild<QPushButton*>(QStringLiteral("endpoint-reach-details-toggle")))
                    details->click();
                });
  }
}

void shootConsent(const QString& folder, const QString& suffix) {
  for (const QSize& size : {QSize(600, 760), QSize(380, 400)}) {
    QWidget window;
    window.resize(size);
    window.show();
    // The task is not awaited. The dialog is found as a child of the window instead, photographed
    // while open and then rejected, which lets the question end.
    QCoro::Task<bool> asking = showCloudConsentDialog(&window, providerPresetById(QStringLiteral("anthropic")));
    settle();
    if (auto* dialog = window.findChild<QDialog*>(QStringLiteral("cloud-consent-dialog"))) {
      // Only the narrow case forces the dialog's size; in the 600 wide window it keeps the size it
      // chose itself.
      if (size.width() < 600) dialog->resize(size);
      settle();
      dialog->grab().save(QDir(folder).filePath(QStringLiteral("consent_%1").arg(size.width()) + suffix));
      dialog->reject();
    }
    settle();
    // processEvents() can leave deleteLater() deletions pending, so they are carried out here
    // while the window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void shootPanels(const QString& folder, const QString& suffix) {
  // The launcher, like the usage counter below, is declared outside the shootWidget() call and so
  // outlives each panel that is handed it.
  test::RecordingUrlLauncher launcher;
  for (bool used : {false, true}) {
    TokenUsageCounter usage;
    if (used) {
      usage.add(18234, 2210);
      usage.add(9120, 1408);
    }
    for (int width : {600, 380}) {
      shootWidget(folder, QStringLiteral("panel_%1_%2").arg(used ? "usage" : "empty").arg(width) + suffix, width,
                  new UsageAndCostPanel(providerPresetById(QStringLiteral("anthropic")), used ? 20000 : 32768,
                                        [](int) {}, usage, launcher));
    }
  }
}

void shootStrips(const QString& folder, const QString& suffix) {
  struct State {
    const char* name;
    std::function<void(EmbeddingProgressNotifier&)> reach;
  };
  // Each state is reached by the notifier calls of a run in their order, starting with start(),
  // rather than by setting fields. The long failure text shows how the strip wraps at 380 px.
  for (const State& s :
       {State{"indexing", [](auto& p) { p.start(40), p.indexing(12, 40, QStringLiteral("Indexing nodes 12/40 (30%)")); }},
        State{"done", [](auto& p) { p.start(40), p.indexing(40, 40), p.ranking(), p.finish(); }},
        State{"failed", [](auto& p) {
                p.start(40), p.indexing(3, 40),
                    p.fail(QStringLiteral("Embedding model failed to load: all-minilm-l6-v2 — the model file is "
                                          "missing from the models folder"));
              }}}) {
    for (int width : {600, 380}) {
      EmbeddingProgressNotifier progress;
      s.reach(progress);
      // The strip's clock is frozen nine seconds after the start, so an elapsed time does not
      // depend on how long the capture takes. The current time stands in when the notifier holds
      // no start.
      const QDateTime started = progress.value().startedAt.value_or(QDateTime::currentDateTime());
      shootWidget(folder, QStringLiteral("strip_%1_%2").arg(QLatin1String(s.name)).arg(width) + suffix, width,
                  new EmbeddingProgressStrip(progress, [started] { return started.addSecs(9); }));
    }
  }
}

void shootAll(const QString& folder, bool dark) {
  // Set before any view is built, so that widgets which read the palette in their constructors get
  // the right colours too.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  const QString suffix = dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png");
  shootNotices(folder, suffix);
  shootConsent(folder, suffix);
  shootPanels(folder, suffix);
  shootStrips(folder, suffix);
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
