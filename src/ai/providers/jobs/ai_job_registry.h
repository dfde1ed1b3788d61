#pragma once

#include "ai/providers/jobs/ai_job.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <variant>

namespace corvane {

class AiJobRegistry;

// The model held for one job; destroying the lease gives the model back, so a job that throws or
// is cancelled cannot keep it.
class AiJobLease {
 public:
  AiJobLease(AiJobRegistry* registry, qint64 id);
  AiJobLease(AiJobLease&& other) noexcept;
  AiJobLease& operator=(AiJobLease&& other) noexcept;
  AiJobLease(const AiJobLease&) = delete;
  AiJobLease& operator=(const AiJobLease&) = delete;
  ~AiJobLease();

  qint64 id() const { return id_; }
  void release();
  void setStopAction(std::function<void()> action);

 private:
  QPointer<AiJobRegistry> registry_;
  qint64 id_ = -1;
};

struct AiJobGranted {
  AiJobLease lease;
};

struct AiJobBusy {
  AiJob blocking;
};

using AiJobAcquireResult = std::variant<AiJobGranted, AiJobBusy>;

// The one place where AI jobs ask for the model; screens watch `currentChanged` to say who holds it.
class AiJobRegistry : public QObject {
  Q_OBJECT
 public:
  explicit AiJobRegistry(QObject* parent = nullptr);
  ~AiJobRegistry() override;

  // Checks and registers in one step on the UI thread, so two callers cannot both pass the check.
  AiJobAcquireResult acquire(AiActivityKind kind, const QString& mapId, const QString& subject,
                             std::optional<QString> nodeId = std::nullopt);
  // The first running analysis, else the latest job, else the idle job.
  AiJob current() const;
  const AiJob& published() const { return published_; }

 signals:
  void currentChanged(const AiJob& current);

 private:
  friend class AiJobLease;
  void release(qint64 id);
  void setStopAction(qint64 id, std::function<void()> action);
  void publish();

  std::map<qint64, AiJob> jobs_; // ids rise with registration, so the map keeps that order
  qint64 nextId_ = 0;
  bool live_ = false;
  AiJob published_;
};

} // namespace corvane
