#pragma once

#include <QUrl>

namespace corvane {

// Opens links outside the application. Only http, https and mailto ever leave it: a stored or
// received link with any other scheme (file:, javascript:, custom handlers) is refused.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  virtual bool canLaunch(const QUrl& url) const;
  // Returns false when the link was refused or nothing could open it.
  virtual bool launch(const QUrl& url) = 0;
};

bool isLaunchableScheme(const QUrl& url);

// Hands allowed links to the desktop's default handler.
class DesktopUrlLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl& url) override;
};

} // namespace corvane
