/*
 * Keeps the stored node embeddings in step with the embedding model in use. A version string built
 * from the model is compared with the one saved in the settings; a mismatch clears the embeddings
 * before the new version is saved.
 */
#include "articles/search/embedding_index.h"

#include "articles/embedding/embedding_text.h"
#include "settings/ai/node_embeddings.h"
#include "settings/ai_settings_source.h"
#include "settings/tracked_settings.h"
#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"

namespace corvane {

namespace {
constexpr char kIndexKey[] = "ai_embedding_index";
constexpr char kModelKey[] = "ai_embedding_model";

std::optional<QString> textAt(const SettingsMap& settings, const char* key) {
  const auto it = settings.find(key);
  if (it == settings.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}
} // namespace

QString embeddingIndexVersion(const QString& model) {
  // Raising a suffix makes ensureEmbeddingIndexVersion clear the vectors even though the model's
  // name is unchanged.
  return model + (model == QLatin1String(kSentenceModelId) ? QStringLiteral(":2") : QStringLiteral(":1"));
}

QString readEmbeddingModelSetting(bool useGiven, const QString& given, const SettingsMap& settings) {
  if (useGiven) return given;
  return textAt(settings, kModelKey).value_or(given);
}

QCoro::Task<QString> configuredEmbeddingModel(const AiSettingsSource& aiSettings, TrackedSettings& settings) {
  const AiSettings& ai = aiSettings.value();
  if (ai.loaded) co_return ai.embeddingModel;
  // Taken before the read suspends, as the fallback when no model is stored as text.
  const QString given = ai.embeddingModel;
  QCoro::Task<SettingsMap> reading = settings.readSettingsTracked();
  const SettingsMap stored = co_await reading;
  co_return readEmbeddingModelSetting(false, given, stored);
}

QCoro::Task<> ensureEmbeddingIndexVersion(TrackedSettings& settings, AppDatabase& database, EmbeddingIndexState& state,
                                          QString model) {
  const SettingsMap stored = co_await settings.readSettingsTracked();
  const QString expected = embeddingIndexVersion(model);
  const std::optional<QString> key = textAt(stored, kIndexKey);
  // A missing key is read as version ":1" of this model: existing vectors stay if ":1" is expected
  // and are cleared if ":2" is.
  if (key.value_or(model + QStringLiteral(":1")) != expected) {
    // A vector of the old model already handed to the background connection was checked against
    // the index before the switch: it lands first, then goes with the rest.
    database.instance().finishBackgroundWork();
    clearNodeEmbeddings(database.connection());
  }
  state.model = model;
  // Compares the raw key, so a missing one is written even when nothing was cleared. Writing after
  // the clear means that a failed clear is tried again next time.
  if (key != expected) co_await settings.writeKeyTracked(kIndexKey, SettingsMap(expected.toStdString()));
}

} // namespace corvane
