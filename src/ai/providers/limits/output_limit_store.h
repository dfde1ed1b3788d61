#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

class TrackedSettings;

// The largest output each hosted model accepted, learned by probing; saved under "ai_output_limits".
class OutputLimitStore : public QObject {
  Q_OBJECT
 public:
  using Limits = QHash<QString, qint64>;

  explicit OutputLimitStore(TrackedSettings& settings, QObject* parent = nullptr) : QObject(parent), settings_(settings) {}

  // Replaces the map with the stored one; a read while locked is empty.
  QCoro::Task<> load();
  // Lock and a data-directory switch: nothing learned stays in memory.
  void clear();

  std::optional<qint64> entryFor(const QString& key) const;
  const Limits& published() const { return limits_; }

  // A ceiling outside 1,024..2,000,000 or equal to the stored one changes nothing.
  bool recordCeiling(const QString& key, qint64 ceiling);
  bool forget(const QString& key);

 signals:
  void changed(const OutputLimitStore::Limits& limits);

 private:
  void publishAndSave();

  TrackedSettings& settings_;
  Limits limits_;
};

} // namespace corvane
