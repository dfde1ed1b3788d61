/*
 * Decides whether an address may be fetched, checking scheme first, then the redirect's origin,
 * then how far the host reaches. The first check that fails supplies the reason and message, and
 * nullopt means the fetch may go ahead.
 */
#include "platform/http_url_policy.h"

#include "ai/providers/reach/endpoint_reach.h"

namespace corvane {

namespace {

bool plainHttpAllowed(const QUrl& url, PlainHttp plainHttp) {
  const EndpointReach reach = classifyEndpoint(shownUrl(url));
  switch (plainHttp) {
    case PlainHttp::never: return false;
    case PlainHttp::loopback: return reach == EndpointReach::loopback;
    // Tests for "not public", so loopback and every other non-public class pass as well.
    case PlainHttp::offPublicInternet: return reach != EndpointReach::publicInternet;
  }
  return false;
}

} // namespace

QString shownUrl(const QUrl& url) { return url.toString(QUrl::RemoveUserInfo); }

std::optional<UrlRefusal> urlRefusal(const QUrl& url, PlainHttp plainHttp, const QUrl* redirectedFrom) {
  const QString scheme = url.scheme().toLower();
  const bool https = scheme == QLatin1String("https");
  if (!url.isValid() || url.host().isEmpty() || (!https && scheme != QLatin1String("http"))) {
    return UrlRefusal{HttpFailureReason::scheme,
                      QStringLiteral("Refused to fetch %1: only http and https addresses are fetched.").arg(shownUrl(url))};
  }
  // https passes whatever plainHttp says, so the checks below see only http.
  if (https) return std::nullopt;
  // Comes before plainHttpAllowed, so a redirect from https to http is refused even when the
  // target is loopback and plainHttp is loopback.
  if (redirectedFrom && redirectedFrom->scheme().toLower() == QLatin1String("https")) {
    return UrlRefusal{HttpFailureReason::cleartext,
                      QStringLiteral("Refused to follow a redirect from https to unencrypted http (%1).").arg(shownUrl(url))};
  }
  if (!plainHttpAllowed(url, plainHttp)) {
    return UrlRefusal{HttpFailureReason::cleartext,
                      QStringLiteral("Refused to send over unencrypted http to %1.").arg(shownUrl(url))};
  }
  return std::nullopt;
}

} // namespace corvane
