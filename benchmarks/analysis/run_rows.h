#pragma once

#include "analysis/runs/journal/analysis_journal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::bench {

// A run of the map "m" on its sheet "s" over the project "/project", started now.
inline AnalysisRun benchRun(QString modelId, int maxLevel, QString id = QStringLiteral("r"), QString sheetId = QStringLiteral("s")) {
  AnalysisRun run;
  run.id = std::move(id);
  run.mapId = QStringLiteral("m");
  run.sheetId = std::move(sheetId);
  run.rootPath = QStringLiteral("/project");
  run.perspective = QStringLiteral("architecture");
  run.modelId = std::move(modelId);
  run.maxLevel = maxLevel;
  run.startedAt = QDateTime::currentDateTime();
  return run;
}

// A run node of ordinary size: a module with a title, a one-sentence detail and one stamped file.
inline AnalysisRunNode runNode(std::optional<QString> parentKey, QString key, int level) {
  AnalysisRunNode built;
  built.key = std::move(key);
  built.parentKey = std::move(parentKey);
  built.kind = QStringLiteral("module");
  built.title = QStringLiteral("A module of ordinary name ") + built.key;
  built.detail = QStringLiteral("What the module does, in a sentence of ordinary length.");
  built.evidence = {QStringLiteral("src/") + built.key + QStringLiteral(".ts")};
  built.evidenceStamps = {{built.evidence.first(), {1'234, 1'700'000'000'000}}};
  built.level = level;
  return built;
}

// Grows the run to 2,000 nodes as the engine records them: the root's 40 children with 49
// children each (48 under the first).
inline void expandToTwoThousandNodes(AnalysisJournal& journal, const QString& runId) {
  QList<AnalysisRunNode> layers;
  for (int i = 0; i < 40; ++i) layers << runNode(QStringLiteral("root"), QStringLiteral("l%1").arg(i), 1);
  journal.recordExpansion(runId, {runNode(std::nullopt, QStringLiteral("root"), 0), layers, 100, true});
  for (int i = 0; i < 40; ++i) {
    QList<AnalysisRunNode> modules;
    for (int j = 0; j < (i == 0 ? 48 : 49); ++j) modules << runNode(layers[i].key, QStringLiteral("l%1.m%2").arg(i).arg(j), 2);
    journal.recordExpansion(runId, {layers[i], modules, 100, true});
  }
}

} // namespace corvane::bench
