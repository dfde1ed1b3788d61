#include "ai/providers/endpoint_text.h"

#include <QRegularExpression>

namespace corvane {

QString withoutUserInfo(const QString& url) {
  // Done on the text rather than through QUrl, so that an address QUrl would reject or rewrite is
  // still shown as the user wrote it, less its credentials.
  static const QRegularExpression userInfo(QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.\\-]*://)[^/?#\\s@]*@"));
  QString text = url;
  return text.replace(userInfo, QStringLiteral("\\1"));
}

} // namespace corvane
