#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// "(none)", or the first six names joined by ", " and ", ..." when there are more.
QString formatModelList(const QStringList& models);

// The sentence for a configured model the provider does not list among `available`.
QString modelNotListedMessage(const QString& model, const QStringList& available);

} // namespace corvane
