#pragma once

#include "app/log/app_error.h"

#include <QString>

namespace corvane {

// A request would carry the user's key and map over plain http to a public host. The text shows
// the URL without any user name or password in it; `url` keeps it whole.
class CleartextRefused : public AppError {
 public:
  explicit CleartextRefused(QString url);
  const QString& url() const { return url_; }
  QString text() const override { return message(); }

 private:
  QString url_;
};

// The first step of every model request and connection test: throws CleartextRefused unless
// isSafeTransport holds for `url`.
void requireSafeTransport(const QString& url);

} // namespace corvane
