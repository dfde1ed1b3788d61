// One progress event of a running model download, at 30 and 300 downloads in the registry: the
// manager turns it into a new registry and the downloads sheet updates the one row that changed,
// until the sheet is painted; beside the floor of building that registry with the one record
// replaced, setting that one row's texts and painting the sheet. The step must stay within three
// times the floor at both sizes.

#include "runtimes/downloads/model_download_manager.h"
#include "runtimes/ui/model_download_row.h"
#include "runtimes/ui/model_downloads_sheet.h"

#include "app/log/fire_and_forget.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <coroutine>

namespace corvane::runtimes {
namespace {

// Each benchmark builds a Fixture, which starts the downloads through the manager, shows the sheet
// and sends the first event for one model. From then on an event goes from push() into that
// model's feed, resumes the coroutine waiting in downloadModel() and reaches the manager as the
// next value of the stream. The step benchmark drives this whole path and then repaints, while the
// floor benchmark leaves the driver alone and works on a copy of the registry. The application
// made here has to exist before the sheet, which is a widget.
void ensureApplication() {
  // QApplication keeps references to the argument count and array, so they have to live as long as
  // it does.
  static int argc = 1;
  static char name[] = "download_progress_benchmark";
  static char* argv[] = {name, nullptr};
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

// A runtime whose downloads report what the benchmark hands them, at once.
class FedDriver : public LocalRuntimeDriver {
 public:
  struct Feed {
    std::optional<DownloadProgress> next;
    // Null unless a download is suspended waiting for its next event.
    std::coroutine_handle<> reader;
    struct Awaiter {
      Feed& feed;
      bool await_ready() const noexcept { return feed.next.has_value(); }
      void await_suspend(std::coroutine_handle<> handle) { feed.reader = handle; }
      void await_resume() const noexcept {}
    };
  };
  // A std::map keeps its elements in place when others are inserted. downloadModel() holds a
  // reference to its feed across suspensions, so a container that moves its elements would break
  // it.
  std::map<QString, Feed> feeds;

  // There is one slot per model: an event pushed before anyone reads waits there, and a second one
  // would replace it.
  void push(const QString& model, DownloadProgress event) {
    Feed& feed = feeds[model];
    feed.next = std::move(event);
    // The handle is cleared before the resume because the resumed download may come back to wait
    // within this call and store a new handle, which clearing afterwards would wipe out.
    if (auto reader = std::exchange(feed.reader, nullptr)) reader.resume();
  }

  QCoro::Task<bool> isReachable(QString, std::shared_ptr<CancelToken>) override { co_return true; }
  QCoro::Task<QMap<QString, qint64>> modelSizes(QString, std::shared_ptr<CancelToken>) override { co_return {}; }
  QCoro::Task<bool> isModelInstalled(QString, QString, std::shared_ptr<CancelToken>) override { co_return false; }
  QCoro::AsyncGenerator<DownloadProgress> downloadModel(QString, QString model, std::shared_ptr<CancelToken> cancel) override {
    Feed& feed = feeds[model];
    while (!cancel->isCancelled()) {
      co_await Feed::Awaiter{feed};
      DownloadProgress event = std::move(*feed.next);
      // Emptying the slot before the yield makes the next await suspend instead of delivering the
      // same event again.
      feed.next.reset();
      co_yield event;
    }
  }
  QCoro::Task<QList<ActiveDownload>> activeDownloads(QString) override { co_return {}; }
  QCoro::Task<QStringList> residentModels(QString, std::shared_ptr<CancelToken>) override { co_return {}; }
  QCoro::Task<bool> unloadModel(QString, QString, std::shared_ptr<CancelToken>) override { co_return false; }
  QCoro::Task<PartialClearResult> removePartialDownload(QString, QString) override { co_return {}; }
  bool supportsDownloads(const QString&) const override { return true; }
};

// The model is taken by value, so the coroutine frame owns it after the caller's temporary string
// is gone.
QCoro::Task<> started(ModelDownloadManager* manager, QString model) { co_await manager->start("http://127.0.0.1:11434", model, "ollama"); }

// Step and total stay the same from event to event, so only the byte count differs.
DownloadProgress bytes(qint64 done) {
  DownloadProgress event;
  event.step = QStringLiteral("pulling ab");
  event.bytesDone = done;
  event.bytesTotal = 10'000'000'000;
  return event;
}

struct Fixture {
  explicit Fixture(int records) {
    ensureApplication();
    for (int i = 0; i < records; ++i) fireAndForget(started(&manager, QStringLiteral("publisher/model-%1").arg(i)));
    sheet = new ModelDownloadsSheet({.manager = &manager, .drivers = &drivers}, "http://127.0.0.1:11434", "ollama", nullptr);
    sheet->resize(720, 700);
    sheet->show();
    QCoreApplication::processEvents();
    driver->push(running, bytes(1));
    row = sheet->row("downloads-section-ongoing", running);
  }
  ~Fixture() {
    // The sheet holds pointers to the manager and the drivers and has no parent to delete it, so
    // it goes first. Events still pending after dispose() then run while the members exist.
    delete sheet;
    manager.dispose();
    QCoreApplication::processEvents();
  }

  // Not owned: the factory below hands ownership to its caller and keeps only this pointer for
  // push().
  FedDriver* driver = nullptr;
  LocalRuntimeDrivers drivers{[this] {
                                auto made = std::make_unique<FedDriver>();
                                driver = made.get();
                                return made;
                              },
                              [] { return std::make_unique<FedDriver>(); }};
  // Progress arrives five times a second, as a runtime's status lines do; the rate's window then
  // holds 25 samples.
  QDateTime now = QDateTime::currentDateTimeUtc();
  // Each reading of the clock moves the time on by 200 ms, so the rate depends on the number of
  // readings and not on how fast the loop runs.
  ModelDownloadManager manager{{.drivers = &drivers, .clock = [this] { return now = now.addMSecs(200); }}};
  ModelDownloadsSheet* sheet = nullptr;
  ModelDownloadRow* row = nullptr;
  const QString running = QStringLiteral("publisher/model-0");
};

void BM_ProgressStepToSheet(benchmark::State& state) {
  Fixture fixture(int(state.range(0)));
  qint64 done = 1;
  // Read after the fixture's own first event, so that the difference counts the loop's events
  // alone.
  const int before = fixture.row->updates();
  ModelDownloadRow* queued = fixture.sheet->row("downloads-section-ongoing", "publisher/model-5");
  const int queuedBefore = queued->updates();
  for (auto _ : state) {
    fixture.driver->push(fixture.running, bytes(done += 1000));
    fixture.sheet->repaint();
  }
  // Only the running row changed.
  if (fixture.row->updates() - before != int(state.iterations())) state.SkipWithError("the row was not updated on every step");
  if (queued->updates() != queuedBefore) state.SkipWithError("a row of an unchanged record was touched");
  state.counters["records"] = double(fixture.manager.registry().downloads.size());
}
BENCHMARK(BM_ProgressStepToSheet)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_FloorRegistryAndOneRow(benchmark::State& state) {
  Fixture fixture(int(state.range(0)));
  const DownloadRegistry registry = fixture.manager.registry();
  const qsizetype index = 0;
  qint64 done = 1;
  for (auto _ : state) {
    // A fresh copy in each pass leaves the source registry as it was, so no pass builds on the one
    // before.
    DownloadRegistry next = registry;
    ModelDownload changed = next.downloads[index];
    changed.bytesDone = done += 1000;
    next.downloads[index] = changed;
    fixture.row->setTexts(downloadRowTexts({changed.key.model, changed.displayName, false, changed, std::nullopt}, "ollama", true));
    fixture.sheet->repaint();
    benchmark::DoNotOptimize(next);
  }
}
BENCHMARK(BM_FloorRegistryAndOneRow)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);


} // namespace
} // namespace corvane::runtimes
