#pragma once

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

// The one record that tells every AI feature which provider to talk to, where, with which model
// and key, and under which rules for hosted providers. A value: every change makes a new one.
struct AiSettings {
  QString baseUrl;
  QString apiKey;
  QString workspaceId;
  QString model;
  bool useMapContext = true;
  // False in the defaults, true once the record was read from storage or saved.
  bool loaded = false;
  QString providerId;
  bool customRequiresKey = false;
  QString embeddingModel;
  QSet<QString> cloudConsent;  // hosted providers the user agreed to send data to
  bool redactBeforeCloud = false;
  int cloudPromptLimit = 32768;  // tokens; 0 or less: no limit
  QMap<QString, QString> baseUrls;          // the last base URL used with each provider
  QMap<QString, QString> modelsByProvider;  // the last model used with each provider

  // The built-in record: Ollama on this computer with its recommended small model.
  static AiSettings defaults();

  // The fields a copy may replace. The others (workspace, map context, embedding model, consent,
  // redaction, prompt limit) are carried over; a record changing them is built whole.
  struct Changes {
    std::optional<QString> baseUrl;
    std::optional<QString> apiKey;
    std::optional<QString> model;
    std::optional<bool> loaded;
    std::optional<QString> providerId;
    std::optional<bool> customRequiresKey;
    std::optional<QMap<QString, QString>> baseUrls;
    std::optional<QMap<QString, QString>> modelsByProvider;
  };
  AiSettings copyWith(const Changes& changes) const;

  // The model name, or "unknown" when there is none.
  QString modelLabel() const;
  bool isAnthropic() const { return providerId == QLatin1String("anthropic"); }
  bool isOllama() const { return providerId == QLatin1String("ollama"); }

  // For logs and test output: every field, the key and workspace shown only as set or not.
  QString toString() const;

  bool operator==(const AiSettings&) const = default;
};

} // namespace corvane
