// Notes, chat replies and release notes full of formulas, through the views that show them and
// the conversion a note is stored with, beside a floor of the same text with each formula a
// plain word. Arguments: the number of formulas, the kind of run.
#include "platform/url_launcher.h"
#include "view/markdown_to_app_html.h"
#include "view/ui/markdown_math_view.h"
#include "view/ui/rich_note_view.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "math_text_benchmark";
  static char* argv[] = {name, nullptr};
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
}

class NoLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

// 0: inline formulas "$x_{i}$", 1: a run of "$$", 2: a run of "`$ ", 3: the floor, plain words,
// 4: lines opening a display formula never closed.
QString text(int count, int kind) {
  static const char* const pieces[] = {"$x_{%1}$ ", "$$", "`$ ", "word%1 ", "\\[ x%1\n"};
  QString out;
  const QString piece = QString::fromLatin1(pieces[kind]);
  for (int i = 0; i < count; ++i) out += piece.contains(QLatin1String("%1")) ? piece.arg(i % 10) : piece;
  return out;
}

void BM_MarkdownMathView(benchmark::State& state) {
  ensureApplication();
  NoLauncher launcher;
  MarkdownMathView view(launcher);
  const QString markdown = text(int(state.range(0)), int(state.range(1)));
  view.resize(720, 520);
  for (auto _ : state) {
    view.setMarkdown(markdown);
    // Laid out, as before the first paint.
    benchmark::DoNotOptimize(view.document()->size());
  }
}

void BM_RichNoteView(benchmark::State& state) {
  ensureApplication();
  NoLauncher launcher;
  RichNoteView view(launcher);
  const QString html = QStringLiteral("<p>") + text(int(state.range(0)), int(state.range(1))).toHtmlEscaped() + QStringLiteral("</p>");
  view.resize(720, 520);
  for (auto _ : state) {
    view.setNoteHtml(html);
    benchmark::DoNotOptimize(view.document()->size());
  }
}

void BM_MarkdownToAppHtml(benchmark::State& state) {
  const QString markdown = text(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(markdownToAppHtml(markdown));
}

void counts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"formulas", "kind"})->Unit(benchmark::kMillisecond);
  for (int kind = 0; kind < 5; ++kind)
    for (int count : {1'000, 10'000, 100'000}) b->Args({count, kind});
}

BENCHMARK(BM_MarkdownMathView)->Apply(counts);
BENCHMARK(BM_RichNoteView)->Apply(counts);
BENCHMARK(BM_MarkdownToAppHtml)->Apply(counts);

} // namespace
} // namespace corvane
