#pragma once

#include "ai/providers/agent/agent_test_support.h"

#include <QString>

namespace corvane::test {

// Four edits on the apply fixture's sheet, the last naming no node of it: three changes apply.
inline const QString kFourEdits = QStringLiteral(
    R"({"mapEdits": [{"action": "addChild", "parentId": "a", "text": "One"},)"
    R"( {"action": "addChild", "parentId": "a", "text": "Two"},)"
    R"( {"action": "appendNote", "nodeId": "b", "text": "A note"},)"
    R"( {"action": "renameNode", "nodeId": "nowhere", "text": "Lost"}]})");

// The model lists only its own model.
inline void listOwnModel(ScriptedModel& model) {
  model.server.respond("/v1/models", CannedResponse{.body = R"({"data": [{"id": "m"}]})"});
}

// An OpenAI-style reply that sends its first piece and then holds the connection open.
inline void holdAfterFirstPiece(ScriptedModel& model) {
  CannedResponse held{.contentType = "text/event-stream",
                      .body = "data: " + QByteArray::fromStdString(openAiTextFrame("{\"mapEdits\": [").dump()) + "\n\n"};
  held.chunked = true;
  held.ending = CannedResponse::Ending::hold;
  model.server.script(model.path(), {held});
}

// An OpenAI-style stream of `text` cut into pieces of `step` bytes, `pause` apart.
inline QList<CannedResponse> slowReply(const ScriptedModel& model, const QString& text, qsizetype step,
                                       std::chrono::milliseconds pause) {
  const QByteArray body = openAiText(text);
  CannedResponse response{.contentType = model.contentType(), .body = body};
  response.cuts = everyFewBytes(body, step);
  response.chunked = true;
  response.pause = pause;
  return {response};
}

} // namespace corvane::test
