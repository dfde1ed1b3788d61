#pragma once

#include "support/loopback_http_server.h"

#include <QStringList>

#include <nlohmann/json.hpp>

namespace corvane::test {

// The models a loopback Ollama was asked to unload ("/api/generate" requests), in order.
inline QStringList ollamaUnloads(const LoopbackHttpServer& server) {
  QStringList models;
  for (const RecordedRequest& request : server.requests())
    if (request.path == "/api/generate")
      models << QString::fromStdString(nlohmann::json::parse(request.body.toStdString())["model"].get<std::string>());
  return models;
}

} // namespace corvane::test
