/*
 * Puts a provider's model names into one short text and builds the message for a missing model
 * around it.
 */
#include "ai/map/prompts/model_list_text.h"

namespace corvane {

namespace {
constexpr qsizetype modelsNamed = 6;
} // namespace

QString formatModelList(const QStringList& models) {
  if (models.isEmpty()) return QStringLiteral("(none)");
  QString text = models.mid(0, modelsNamed).join(QStringLiteral(", "));
  // Six names are shown in full without the mark; seven give the first six and ", ...".
  if (models.size() > modelsNamed) text += QStringLiteral(", ...");
  return text;
}

QString modelNotListedMessage(const QString& model, const QStringList& available) {
  return QStringLiteral("Model \"") + model + QStringLiteral("\" not found on provider. Available models: ") +
         formatModelList(available) + QStringLiteral(". Update Settings -> Model and try again.");
}

} // namespace corvane
