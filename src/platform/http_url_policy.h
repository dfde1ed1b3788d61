#pragma once

#include "app/log/errors.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace corvane {

// Where plain http may go. https goes anywhere; no other scheme is ever fetched.
enum class PlainHttp { never, loopback, offPublicInternet };

struct UrlRefusal {
  HttpFailureReason reason;
  QString message;
};

// Why `url` must not be fetched, or none. A redirect passes the same rule and, besides, never
// leads from https to plain http.
std::optional<UrlRefusal> urlRefusal(const QUrl& url, PlainHttp plainHttp, const QUrl* redirectedFrom = nullptr);

// The URL as messages and logs may show it: without user name and password.
QString shownUrl(const QUrl& url);

} // namespace corvane
