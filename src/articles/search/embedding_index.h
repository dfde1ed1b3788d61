#pragma once

#include "storage/store/session/settings_codec.h"

#include <QCoroTask>
#include <QString>

namespace corvane {

class AiSettingsSource;
class AppDatabase;
class TrackedSettings;

// "<model>:2" for the sentence model, "<model>:1" for every other: a stored index built under
// another version is stale.
QString embeddingIndexVersion(const QString& model);

// The given model id when `useGiven` (the AI settings record is loaded), else the stored
// "ai_embedding_model", falling back to the given id.
QString readEmbeddingModelSetting(bool useGiven, const QString& given, const SettingsMap& settings);

// The configured embedding model: the AI settings record's once it is loaded, before that the
// stored "ai_embedding_model" (falling back to the record's default).
QCoro::Task<QString> configuredEmbeddingModel(const AiSettingsSource& aiSettings, TrackedSettings& settings);

// The model whose vectors the database holds now, shared by every search of the application, so
// a search still embedding for an older model stores nothing once the index moved on.
struct EmbeddingIndexState {
  QString model;
};

// Clears every node's vector when the stored index version is not the model's, and stores the
// model's version when the key differs or is missing. Records the model in `state`.
QCoro::Task<> ensureEmbeddingIndexVersion(TrackedSettings& settings, AppDatabase& database, EmbeddingIndexState& state,
                                          QString model);

} // namespace corvane
