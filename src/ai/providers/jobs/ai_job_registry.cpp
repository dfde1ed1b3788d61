/*
 * Keeps the jobs that hold the model and tells listeners about each change. acquire registers a
 * job and hands out a lease; the lease removes it again, through release or its destructor.
 */
#include "ai/providers/jobs/ai_job_registry.h"

#include <utility>

namespace corvane {

AiJobLease::AiJobLease(AiJobRegistry* registry, qint64 id) : registry_(registry), id_(id) {}

// The emptied source no longer points to the registry, so its destructor frees nothing.
AiJobLease::AiJobLease(AiJobLease&& other) noexcept
    : registry_(std::exchange(other.registry_, nullptr)), id_(other.id_) {}

AiJobLease& AiJobLease::operator=(AiJobLease&& other) noexcept {
  if (this != &other) {
    // The job held so far goes first; otherwise it would stay registered with no lease to end it.
    release();
    registry_ = std::exchange(other.registry_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

AiJobLease::~AiJobLease() { release(); }

void AiJobLease::release() {
  // The pointer is cleared before the call, so a second release does nothing; it is null too once
  // the registry is gone.
  if (auto* registry = std::exchange(registry_, nullptr).data()) registry->release(id_);
}

void AiJobLease::setStopAction(std::function<void()> action) {
  if (registry_) registry_->setStopAction(id_, std::move(action));
}

AiJobRegistry::AiJobRegistry(QObject* parent) : QObject(parent) {
  // Has to precede publish, which does nothing while this is false.
  live_ = true;
  publish();
}

AiJobRegistry::~AiJobRegistry() { live_ = false; }

AiJobAcquireResult AiJobRegistry::acquire(AiActivityKind kind, const QString& mapId, const QString& subject,
                                          std::optional<QString> nodeId) {
  for (const auto& [id, job] : jobs_)
    if (job.conflictsWith(kind)) return AiJobBusy{current()};
  const qint64 id = nextId_++;
  jobs_.emplace(id, AiJob{kind, mapId, std::move(nodeId), subject, {}});
  publish();
  return AiJobGranted{AiJobLease(this, id)};
}

AiJob AiJobRegistry::current() const {
  if (jobs_.empty()) return {};
  for (const auto& [id, job] : jobs_)
    if (job.kind == AiActivityKind::analysis) return job;
  return jobs_.rbegin()->second;
}

void AiJobRegistry::release(qint64 id) {
  if (jobs_.erase(id) > 0) publish();
}

void AiJobRegistry::setStopAction(qint64 id, std::function<void()> action) {
  const auto it = jobs_.find(id);
  if (it == jobs_.end()) return;
  it->second.stopAction = std::move(action);
  publish();
}

void AiJobRegistry::publish() {
  if (!live_) return;
  // Stored before the signal, so a slot that reads published() sees the new job.
  published_ = current();
  emit currentChanged(published_);
}

} // namespace corvane
