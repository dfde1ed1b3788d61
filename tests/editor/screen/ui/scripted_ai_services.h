#pragma once

#include "ai/map/extend/extend_replies.h"
#include "ai/map/extend/extend_session.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "settings/ai_settings_source.h"

#include <memory>

namespace corvane::test {

// The editor's AI services aimed at a scripted model on loopback, whose settings have loaded and
// which lists only its own model.
inline std::shared_ptr<ExtendAiServices> scriptedAiServices(ScriptedModel& model, AiSettingsSource& settings, AiJobRegistry& jobs) {
  listOwnModel(model);
  settings.set(model.settings().copyWith({.loaded = true}));
  auto services = std::make_shared<ExtendAiServices>();
  services->settings = &settings;
  services->jobs = &jobs;
  services->client = [&model] { return model.client(); };
  return services;
}

} // namespace corvane::test
