#pragma once

#include "app/log/app_error.h"
#include "platform/cancel_token.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace corvane {

// Stops a set-up run at a step: "Canceled: " and the step (a command line, "starting Ollama").
class SetupCanceled : public AppError {
 public:
  explicit SetupCanceled(QString step);
  const QString& step() const { return message(); }
  QString typeName() const override { return QStringLiteral("SetupCanceled"); }
  QString text() const override { return QStringLiteral("Canceled: ") + message(); }
};

// The cancellation handle of one set-up run: its signal is a cancel token that cancellable waits
// race against, and the steps that leave something behind register how to clear it.
class CancelScope {
 public:
  using Cleanup = std::function<QCoro::Task<>()>;

  CancelScope() : signal_(CancelToken::create()) {}

  const std::shared_ptr<CancelToken>& signal() const { return signal_; }
  void cancel() { signal_->cancel(QStringLiteral("canceled")); }
  bool isCanceled() const { return signal_->isCancelled(); }
  // Throws SetupCanceled(stepText) once the scope is canceled.
  void throwIfCanceled(const QString& stepText) const;

  void registerCleanup(QString label, Cleanup action) { cleanups_.append({std::move(label), std::move(action)}); }
  void addNote(QString note) { notes_.append(std::move(note)); }
  const QStringList& notes() const { return notes_; }
  bool cleanupsDone() const { return cleanupsDone_; }
  // Runs the registered clean-ups once, in registration order; the labels of those that
  // succeeded. A failing one is logged and the next runs. Later calls give an empty list.
  QCoro::Task<QStringList> runCleanups();

 private:
  std::shared_ptr<CancelToken> signal_;
  QList<std::pair<QString, Cleanup>> cleanups_;
  QStringList notes_;
  bool cleanupsDone_ = false;
};

} // namespace corvane
