#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

// A model the application put into a local runtime: runtime id, trimmed endpoint, trimmed model.
struct StaleLoadedModel {
  QString runtimeId;
  QString endpoint;
  QString model;
  QString toString() const { return QStringLiteral("StaleLoadedModel(") + runtimeId + QStringLiteral(", ") + model + QStringLiteral(", ") + endpoint + u')'; }
  bool operator==(const StaleLoadedModel&) const = default;
};

// The local model the application last sent a request to; read by the unload at exit.
class LastLoadedLocalModel {
 public:
  const std::optional<StaleLoadedModel>& value() const { return value_; }
  void set(std::optional<StaleLoadedModel> value) { value_ = std::move(value); }

 private:
  std::optional<StaleLoadedModel> value_;
};

enum class LocalRuntimeFault { none, notInstalled, notRunning, modelNotDownloaded };
QString enumName(LocalRuntimeFault fault);

// What a local runtime is busy with, for the model-activity banner.
struct ModelActivity {
  enum class Kind { loading, unloading, offloaded } kind = Kind::offloaded;
  QString model;
  QDateTime started;
};

// The model activities in progress; the local-runtime subsystem provides it.
class ModelActivityRegistry {
 public:
  virtual ~ModelActivityRegistry() = default;
  virtual int begin(const ModelActivity& activity) = 0;
  virtual void end(int number) = 0;
};

// The tokens hosted and custom providers reported since the application started.
struct TokenUsageTotals {
  qint64 inputTokens = 0;
  qint64 outputTokens = 0;
  qint64 replies = 0;
  bool operator==(const TokenUsageTotals&) const = default;
};

// Publishes every change of the totals to the settings screen.
class TokenUsageCounter : public QObject {
  Q_OBJECT
 public:
  const TokenUsageTotals& totals() const { return totals_; }
  void add(qint64 inputTokens, qint64 outputTokens) {
    totals_.inputTokens += inputTokens;
    totals_.outputTokens += outputTokens;
    ++totals_.replies;
    emit changed(totals_);
  }

 signals:
  void changed(const TokenUsageTotals& totals);

 private:
  TokenUsageTotals totals_;
};

} // namespace corvane
