#include "settings/ai/after_save_check.h"

#include "ai/providers/limits/model_list.h"
#include "platform/cancel_token.h"
#include "settings/ai/ai_settings_notifier.h"

#include <QUrl>

namespace corvane {

namespace {

bool checkEnabled = true;

// The fields that decide which server a record talks to.
bool sameEndpoint(const AiSettings& a, const AiSettings& b) {
  return a.providerId == b.providerId && a.baseUrl.trimmed() == b.baseUrl.trimmed() && a.apiKey.trimmed() == b.apiKey.trimmed() &&
         a.model.trimmed() == b.model.trimmed();
}

} // namespace

bool afterSaveCheckEnabled() { return checkEnabled; }
void setAfterSaveCheckEnabled(bool enabled) { checkEnabled = enabled; }

QString savedButUnansweredText(const QString& baseUrl) {
  const QUrl url(baseUrl.trimmed());
  const QString authority = url.host().isEmpty() ? QString() : url.adjusted(QUrl::RemoveUserInfo).authority();
  return QStringLiteral("Saved, but ") + (authority.isEmpty() ? QStringLiteral("the server") : authority) +
         QStringLiteral(" did not answer.");
}

QCoro::Task<> runAfterSaveCheck(QPointer<AiSettingsNotifier> notifier, AiSettings saved, AiCollaborators listing,
                                AfterSaveNotices notices) {
  if (!isConfigured(saved) || !notices.show || !notifier) co_return;
  // The check belongs to the session whose settings it checks: when that session's notifier goes,
  // a listing still waiting for its server is closed rather than left to its own time limit.
  const std::shared_ptr<CancelToken> cancel = CancelToken::create();
  QObject::connect(notifier, &QObject::destroyed, cancel.get(),
                   [token = cancel.get()] { token->cancel(QStringLiteral("The settings checked are gone.")); });
  QCoro::Task<ModelListResult> listingTask = listProviderModels(buildAiClient(saved, listing), saved, cancel);
  const ModelListResult result = co_await listingTask;
  if (!result.error || !notifier || notifier->isDisposed() || !sameEndpoint(notifier->value(), saved)) co_return;
  const QPointer<QObject> message =
      notices.show(savedButUnansweredText(saved.baseUrl), QStringLiteral("Test connection"), notices.reopenSettings);
  if (!message || !notices.close) co_return;
  // The message is the connection's context: the watch ends when it closes.
  QObject::connect(&notifier->source(), &AiSettingsSource::changed, message,
                   [message, saved, close = notices.close](const AiSettings& now) {
                     if (message && !sameEndpoint(now, saved)) close(message);
                   });
}

} // namespace corvane
