#pragma once

#include "ai/providers/agent_messages.h"
#include "settings/ai_settings.h"

#include <QList>

namespace corvane {

// Replaces credentials, addresses, identifiers, paths and long secrets in a text by placeholders.
QString redactText(const QString& text);

// With redaction on and a hosted provider, every chat message's text redacted; tool turns and
// results unchanged. Otherwise the messages as given.
QList<RequestMessage> redactForCloud(const QList<RequestMessage>& messages, const AiSettings& settings);

} // namespace corvane
