#pragma once

#include "platform/url_launcher.h"

#include <QList>

namespace corvane::test {

// Stands in for the browser: records what would have been opened.
class RecordingUrlLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl& url) override {
    if (!canLaunch(url)) return false;
    launched.append(url);
    return true;
  }
  QList<QUrl> launched;
};

} // namespace corvane::test
