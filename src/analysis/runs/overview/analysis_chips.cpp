/*
 * Words the small chips that tell how a map's analysis stands, and signals when they need reading
 * again. mapAnalysisChips is a plain function of its arguments, while AnalysisChipsSource supplies
 * them from the overviews and from the engine currently held. The source listens to that engine's
 * progress from the moment it is taken until it is dropped, and remembers the last node count so
 * that events which change nothing stay silent.
 */
#include "analysis/runs/overview/analysis_chips.h"

#include "analysis/engine/run/analysis_progress.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/formats/number_formats.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/journal/current_analysis.h"
#include "app/log/time_text.h"

#include <algorithm>

namespace corvane {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// Gives null for no engine and for one that is not an AnalysisRunEngine.
AnalysisProgressNotifier* notifierOf(HeldAnalysisEngine* engine) {
  auto* run = qobject_cast<AnalysisRunEngine*>(engine);
  return run ? &run->progress() : nullptr;
}

} // namespace

QList<MapAnalysisChip> mapAnalysisChips(const QString& mapId, const std::optional<MapAnalysisOverview>& overview,
                                        std::optional<int> runningNodes, const QLocale& locale) {
  QList<MapAnalysisChip> chips;
  if (overview) {
    // Converted to local time before the date is cut off: a start at 23:30 UTC belongs to the next
    // day in a zone two hours ahead.
    const QString date = abbreviatedDate(overview->latestRun.startedAt.toLocalTime().date(), locale);
    const QStringList lenses = analysedLensLabels(*overview);
    if (lenses.isEmpty())
      chips.append({MapAnalysisChip::Kind::reverted, QStringLiteral("map_chip_analysis_") + mapId,
                    QStringLiteral("Analysis reverted") + kDot + date});
    else
      chips.append({MapAnalysisChip::Kind::analysed, QStringLiteral("map_chip_analysis_") + mapId,
                    QStringLiteral("Analysed") + kDot + lenses.join(QStringLiteral(", ")) + kDot + date});
  }
  // Independent of the overview, so a first run shows this chip alone and a repeated one shows it
  // after the dated chip.
  if (runningNodes)
    chips.append({MapAnalysisChip::Kind::analysing, QStringLiteral("map_chip_analysing_") + mapId,
                  QStringLiteral("Analysing\u2026 ") + formatNodeCount(*runningNodes)});
  return chips;
}

AnalysisChipsSource::AnalysisChipsSource(MapAnalysisOverviewProvider& overviews, CurrentAnalysis& current, QObject* parent)
    : QObject(parent), overviews_(overviews), current_(current) {
  connect(&overviews_, &MapReadingNotifier::changed, this, &AnalysisChipsSource::changed);
  connect(&current_, &CurrentAnalysis::engineTaken, this, &AnalysisChipsSource::followEngine);
  connect(&current_, &CurrentAnalysis::engineDropped, this, &AnalysisChipsSource::letGoOfEngine);
  connect(&current_, &CurrentAnalysis::heldRunStarted, this, &AnalysisChipsSource::progressed);
  connect(&current_, &CurrentAnalysis::heldRunEnded, this, &AnalysisChipsSource::progressed);
  // An engine taken before this object existed sends no signal to it, so it is picked up here.
  followEngine();
}

AnalysisChipsSource::~AnalysisChipsSource() {
  // The listener captures `this` and must not be called once the object is gone.
  if (notifier_) notifier_->removeListener(listener_);
}

QList<MapAnalysisChip> AnalysisChipsSource::chips(const QString& mapId) {
  return mapAnalysisChips(mapId, overviews_.value(mapId), runningNodes(mapId));
}

QStringList AnalysisChipsSource::texts(const QString& mapId) {
  QStringList texts;
  for (const MapAnalysisChip& chip : chips(mapId)) texts << chip.text;
  return texts;
}

std::optional<int> AnalysisChipsSource::runningNodes(const QString& mapId) const {
  HeldAnalysisEngine* engine = current_.engine();
  if (!engine || engine->mapId() != mapId || !engine->started() || engine->ended()) return std::nullopt;
  const AnalysisProgressNotifier* notifier = notifierOf(engine);
  // Without a notifier there is no count to read, so a going run is shown as one node.
  if (!notifier) return 1;
  const AnalysisProgress& progress = notifier->progress();
  if (progress.phase == AnalysisPanelPhase::ended) return std::nullopt;
  // A run that has counted 0 nodes so far also reads as 1.
  return std::max(1, progress.counts.nodes);
}

// Overwrites the notifier and listener id without removing an earlier listener, so the previous
// engine has to be let go first.
void AnalysisChipsSource::followEngine() {
  HeldAnalysisEngine* engine = current_.engine();
  if (!engine) return;
  engineMapId_ = engine->mapId();
  shownNodes_ = runningNodes(engineMapId_);
  if (AnalysisProgressNotifier* notifier = notifierOf(engine)) {
    notifier_ = notifier;
    // Called on every run event: only a new count or the end changes what the chips read.
    listener_ = notifier->addListener([this](const AnalysisProgress&) { progressed(); });
  }
  emit changed(engineMapId_);
}

void AnalysisChipsSource::letGoOfEngine() {
  // The engine may be gone already, and its notifier with it.
  if (notifier_) notifier_->removeListener(listener_);
  notifier_ = nullptr;
  listener_ = -1;
  shownNodes_.reset();
  // The id is emptied before the signal goes out, so a progressed() call made in response returns
  // at once.
  if (!engineMapId_.isEmpty()) emit changed(std::exchange(engineMapId_, QString()));
}

void AnalysisChipsSource::progressed() {
  if (engineMapId_.isEmpty()) return;
  const std::optional<int> nodes = runningNodes(engineMapId_);
  // Going from 5 to 5 is silent, as is 0 to 1, since both read as 1. From 5 to 6, or to no count
  // at the end, emits.
  if (nodes == shownNodes_) return;
  shownNodes_ = nodes;
  emit changed(engineMapId_);
}

} // namespace corvane
