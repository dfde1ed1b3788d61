// Renders the Find papers dialog in each state (turned off, searching, the service unreachable,
// newer data, nothing found, results), normal and expanded, light and dark, as PNG files for
// looking at: find_papers_dialog_gallery <output folder>. Run it under a real X server
// (xvfb-run -a). The dataset is built here and served over loopback TLS.
#include "app/ui/theme.h"
#include "articles/corpus/corpus_store.h"
#include "articles/ui/find_papers_dialog.h"
#include "dataset_builder.h"
#include "loopback_corpus_options.h"
#include "platform/color_scheme.h"
#include "recording_url_launcher.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Each value picks the scene's dataset or address, the texts searched for, whether the dialog is
// enabled and the phase reached() waits for. `unreachable` and `tooNew` both end in Phase::failed,
// so only the dialog's message tells their pictures apart.
enum class State { off, running, unreachable, tooNew, empty, found };

// One state's dataset and service; the searching state has its descriptor held back for good.
struct Scene {
  explicit Scene(State state) : state(state) {
    builder.label(7, QStringLiteral("Quantum error correction"));
    // The title carries markup characters that must show up as typed, and the abstract is long
    // enough to need wrapping in a tile.
    builder.add({"2409.12345", "Surface codes with lower thresholds <b>x</b> & y", {"quant-ph", "cs.IT"}, "2024-09-18",
                 "A. Author, B. Author, C. Author", "We study surface codes on a torus and show a lower threshold for "
                 "circuit-level noise, with a decoder that runs in linear time.", 7, nullptr});
    builder.add({"2409.00001", "Second surface", {"quant-ph"}, "2024-09-01", "C. Author", "More codes.", 7, nullptr});
    // Empty authors and abstract and no topic label give a tile with lines left out, next to the
    // two fuller ones.
    builder.add({"hep-th/9901001", "Old strings without authors, abstract or topic", {"hep-th"}, "1999-01-02", "", "", std::nullopt, nullptr});
    builder.terms(QStringLiteral("2409.12345"), {{QStringLiteral("surface"), 250}, {QStringLiteral("codes"), 250}});
    builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("codes"), 200}});
    builder.terms(QStringLiteral("hep-th/9901001"), {{QStringLiteral("codes"), 20}});
    // The patch has to be in place before build() below, which writes the descriptor into the
    // served files.
    if (state == State::tooNew) builder.descriptorPatch = {{"format_version", 2}};
    const QMap<QString, QByteArray> files = builder.build();
    for (auto it = files.begin(); it != files.end(); ++it) {
      // Only the descriptor is held. Its 60 seconds far outlast the 200 ms pause before the
      // picture is taken, so the search cannot finish first.
      const bool held = state == State::running && it.key() == QStringLiteral("dataset.json");
      server.respond("/topic-map/" + it.key().toUtf8(),
                     CannedResponse{.body = it.value(), .headerDelay = std::chrono::milliseconds(held ? 60000 : 0)});
    }
  }

  FindPapersParts parts() {
    // The lambda reads this scene's state, folder and server when the dialog asks for a store, so
    // the scene has to outlive the dialog.
    return FindPapersParts{.store = [this]() -> QCoro::Task<std::shared_ptr<CorpusStore>> {
                             CorpusStoreOptions options = loopbackCorpusOptions(data.path(), server);
                             // Replaces the loopback server's address with a local port that
                             // nothing is expected to listen on, so connecting fails without
                             // leaving the machine.
                             if (state == State::unreachable) options.address = QUrl(QStringLiteral("https://127.0.0.1:1/"));
                             co_return co_await CorpusStore::create(options);
                           },
                           .recordTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
                           .invalidateStoreSize = [] {}};
  }

  State state;
  QTemporaryDir data;
  LoopbackHttpServer server{true};
  DatasetBuilder builder;
};

// The words for `empty` occur in none of the terms given to the builder, while "surface" and
// "codes" in the other list do.
QList<WeightedText> textsFor(State state) {
  if (state == State::empty) return {{QStringLiteral("Zebra migration"), 1.0}, {QStringLiteral("Animals"), 0.5}};
  return {{QStringLiteral("Surface codes and their thresholds under circuit-level noise"), 1.0},
          {QStringLiteral("Quantum computing"), 0.5}};
}

// Tells whether the dialog shows what the picture is meant to show. A dialog without a state
// counts as running, so the wait goes on for the other phases.
bool reached(State state, FindPapersDialog& dialog) {
  using Phase = FindPapersDialogState::Phase;
  const Phase phase = dialog.state() ? dialog.state()->phase() : Phase::running;
  switch (state) {
    case State::off: return phase == Phase::off;
    case State::running: return phase == Phase::running;
    case State::unreachable:
    case State::tooNew: return phase == Phase::failed;
    case State::empty: return phase == Phase::empty;
    case State::found: return phase == Phase::found;
  }
  // Each enumerator returns inside the switch. This line covers the path a compiler still sees for
  // a value outside the enum.
  return true;
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("find_papers_gallery");
  QDir().mkpath(out);
  RecordingUrlLauncher links;
  const std::pair<State, const char*> states[] = {{State::off, "off"},         {State::running, "running"},
                                                  {State::unreachable, "unreachable"}, {State::tooNew, "too_new"},
                                                  {State::empty, "empty"},     {State::found, "found"}};
  for (const auto& [theme, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
    // The palette belongs to the application and is set before the window and dialog are built, so
    // both start out in the theme of this pass.
    QApplication::setPalette(paletteFor(mode, ColorScheme::light));
    for (const auto& [state, stateName] : states) {
      // Two themes, six states and two sizes make 24 pictures, each from a fresh window, scene and
      // dialog so that nothing carries over.
      for (const bool expanded : {false, true}) {
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(1000, 720);
        window.show();
        QTest::qWait(50);
        // Being declared after the window, the scene is destroyed before it. The dialog is the
        // window's child and would outlive the scene, which is why it is deleted by hand below.
        Scene scene(state);
        auto* dialog = new FindPapersDialog(textsFor(state), state != State::off, scene.parts(), links, &window);
        dialog->show();
        if (expanded) dialog->setExpanded(true);
        // A state not reached in ten seconds only gives a warning. The picture is still saved and
        // shows whatever the dialog held by then.
        if (!waitUntil([&] { return reached(state, *dialog); }, std::chrono::seconds(10))) qWarning("state not reached: %s", stateName);
        QTest::qWait(200);
        // Gives names such as off_light.png and found_dark_expanded.png. Passing the strings in
        // one arg() call keeps a percent marker in the folder name from being filled by a later
        // argument.
        dialog->grab().save(QStringLiteral("%1/%2_%3%4.png")
                                .arg(out, QLatin1String(stateName), QLatin1String(theme),
                                     expanded ? QStringLiteral("_expanded") : QString()));
        // Closing comes before deleting, so the dialog lets go of a search that may still be
        // running, as in the `running` scene.
        dialog->reject();
        delete dialog;
        // Lets pending events run while the scene's server and folder still exist.
        QTest::qWait(20);
      }
    }
  }
  return 0;
}
