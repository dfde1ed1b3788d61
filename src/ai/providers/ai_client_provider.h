#pragma once

#include "ai/providers/ai_client_setup.h"

#include <QObject>

#include <memory>

namespace corvane {

class AiSettingsSource;

// The application's one AI client, built for the current AI settings and replaced whenever they
// change. A request already started keeps the client it began with, so a replacement never cuts
// a reply short.
class AiClientProvider : public QObject {
  Q_OBJECT

 public:
  AiClientProvider(AiSettingsSource& settings, AiCollaborators collaborators);

  const std::shared_ptr<AiClient>& client() const { return client_; }
  const AiCollaborators& collaborators() const { return collaborators_; }

 signals:
  void changed(const std::shared_ptr<AiClient>& client);

 private:
  void rebuild(const AiSettings& settings);

  AiCollaborators collaborators_;
  std::shared_ptr<AiClient> client_;
};

} // namespace corvane
