#pragma once

// moc cannot parse the concepts of the schema headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "storage/schema/row_records.h"
#include "storage/store/maps/table_watch.h"
#endif

#include <QHash>
#include <QObject>
#include <QPair>

namespace corvane {

class AppDatabase;

// Per node of a map: its AI contributions (newest first) and whether it has any. Each is read
// once and kept until a write to `ai_contributions` or the closing of the database; `changed`
// then tells the screens to ask again.
class AiContributionsProvider : public QObject {
  Q_OBJECT

 public:
  explicit AiContributionsProvider(AppDatabase& database, QObject* parent = nullptr);

  QList<schema::DbAiContribution> contributions(const QString& mapId, const QString& nodeId);
  bool hasContributions(const QString& mapId, const QString& nodeId);

 signals:
  void changed();

 private:
  using NodeKey = QPair<QString, QString>;
  void invalidate();
  // The cached value, or `read` run once and kept.
  template <class T, class Read>
  T cachedRead(QHash<NodeKey, T>& cache, const NodeKey& key, Read&& read);

  AppDatabase& database_;
  QHash<NodeKey, QList<schema::DbAiContribution>> contributions_;
  QHash<NodeKey, bool> hasContributions_;
  TableWatch watch_;
};

} // namespace corvane
