#pragma once

// moc cannot parse the concepts of the schema and model headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "analysis/runs/journal/run_readings.h"
#endif
#include "platform/cancel_token.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

class AppDatabase;
class CurrentAnalysis;
class RunSummaryProvider;
struct AnalysisRunSummary;

// Each map's slot for the stop token of the action now running for it. Watchers hear a change
// of the slot and the stop of the token it holds.
class ActionStopTokens : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  std::shared_ptr<CancelToken> token(const QString& mapId) const { return tokens_.value(mapId); }
  void set(const QString& mapId, std::shared_ptr<CancelToken> token);
  void clear(const QString& mapId);

 signals:
  void changed(const QString& mapId);

 private:
  QHash<QString, std::shared_ptr<CancelToken>> tokens_;
};

// How many times each map's analysis panel was asked for ("Show the analysis panel"); it only grows.
class AnalysisPanelRequests : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  int value(const QString& mapId) const { return counts_.value(mapId, 0); }
  void raise(const QString& mapId);

 signals:
  void changed(const QString& mapId);

 private:
  QHash<QString, int> counts_;
};

// The folder each map's analysis read; none until it was looked up or a run set it.
class ProjectFolderOfMap : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  std::optional<QString> folder(const QString& mapId) const;
  void set(const QString& mapId, const QString& folder);

 signals:
  void changed(const QString& mapId);

 private:
  QHash<QString, QString> folders_;
};

// The run summary a (map, sheet) shows: the map's latest run when it is on that sheet (or no
// sheet is asked for), else the sheet's own latest run read again. It follows the per-map
// summary: whenever that one changes, the map's sheet summaries are read again.
class SheetRunSummaryProvider : public QObject {
  Q_OBJECT

 public:
  SheetRunSummaryProvider(AppDatabase& database, CurrentAnalysis& current, RunSummaryProvider& maps, QObject* parent = nullptr);

  std::optional<AnalysisRunSummary> value(const QString& mapId, const std::optional<QString>& sheetId);

 signals:
  void changed(const QString& mapId);

 private:
  void forgetMap(const QString& mapId);

  AppDatabase& database_;
  CurrentAnalysis& current_;
  RunSummaryProvider& maps_;
  QHash<QPair<QString, QString>, std::optional<AnalysisRunSummary>> values_;
};

} // namespace corvane
