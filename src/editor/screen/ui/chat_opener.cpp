/*
 * Gathers the chat's services from the editor's, builds a panel for the map or node and pushes it
 * onto the page stack. openChatPanel dereferences services.ai unchecked, so call it only when
 * chatAvailable is true.
 */
#include "editor/screen/ui/chat_opener.h"

#include "ai/map/extend/extend_session.h"
#include "ai/map/ui/chat_panel.h"
#include "app/frame/page_stack.h"
#include "app/log/fire_and_forget.h"

#include <QPointer>

namespace corvane {

bool chatAvailable(const MapEditorServices& services) { return services.ai && services.chats && services.urlLauncher; }

QCoro::Task<> openChatPanel(const MapEditorServices& services, QWidget* from, MapDocument map, std::optional<MapNode> node,
                            QList<MapNode> sheetNodes) {
  ChatPanelServices chat;
  chat.chats = services.chats;
  chat.settings = services.ai->settings;
  chat.jobs = services.ai->jobs;
  chat.links = services.urlLauncher;
  chat.clipboard = services.systemClipboard;
  chat.pinArticleDataEarly = services.ai->pinArticleDataEarly;
  // The settings callback is built before the panel exists, so it shares a holder that is filled
  // later. QPointer turns null when the panel is destroyed and owns nothing, so the panel holding
  // this callback creates no ownership cycle.
  auto panel = std::make_shared<QPointer<ChatPanel>>();
  if (services.openAiSettings) {
    // The settings open over the chat, on its stack; "Run diagnostics" tests the connection once.
    chat.openAiSettings = [open = services.openAiSettings, panel](bool diagnose) {
      if (*panel) fireAndForget(open(panel->data(), diagnose));
    };
  }
  const QString mapId = map.id;
  *panel = new ChatPanel(std::move(chat), ChatSubject{mapId, std::move(map), std::move(node), std::move(sheetNodes)});
  PageStack::pushFrom(from, panel->data(), QString());
  co_return;
}

} // namespace corvane
