/*
 * Keeps one shared ChatController per chat key, counts the holds on it, and disposes it once the
 * count is zero and no turn runs. hold() makes the entry and raises the count, and a Hold gives
 * its share back when it is released, reassigned or destroyed. The last release and the end of a
 * turn both lead to dropIfUnused, since either can come second.
 */
#include "ai/map/chat/chat_controllers.h"

namespace corvane {

ChatControllers::Hold::Hold(ChatControllers* registry, std::shared_ptr<ChatController> controller)
    : registry_(registry), controller_(std::move(controller)) {}

// The source is emptied so that its destructor gives nothing back; the count itself does not
// change.
ChatControllers::Hold::Hold(Hold&& other) noexcept
    : registry_(std::move(other.registry_)), controller_(std::move(other.controller_)) {
  other.registry_ = nullptr;
}

ChatControllers::Hold& ChatControllers::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    release();
    registry_ = std::move(other.registry_);
    controller_ = std::move(other.controller_);
    other.registry_ = nullptr;
  }
  return *this;
}

ChatControllers::Hold::~Hold() { release(); }

void ChatControllers::Hold::release() {
  // registry_ is a QPointer and reads as null once the registry is destroyed, so a Hold may
  // outlive it.
  if (registry_ && controller_) registry_->release(controller_);
  registry_ = nullptr;
  controller_.reset();
}

ChatControllers::ChatControllers(ChatServices services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

ChatControllers::~ChatControllers() { closeAll(); }

ChatControllers::Hold ChatControllers::hold(const QString& chatKey) {
  Entry& entry = entries_[chatKey];
  if (!entry.controller) {
    entry.controller = std::make_shared<ChatController>(services_, chatKey);
    connect(entry.controller.get(), &ChatController::turnEnded, this, [this, chatKey] { dropIfUnused(chatKey); });
  }
  ++entry.holds;
  return Hold(this, entry.controller);
}

std::shared_ptr<ChatController> ChatControllers::find(const QString& chatKey) const {
  const auto found = entries_.find(chatKey);
  return found == entries_.end() ? nullptr : found->second.controller;
}

void ChatControllers::release(const std::shared_ptr<ChatController>& controller) {
  const auto found = entries_.find(controller->chatKey());
  // A hold from before the database closed finds its controller gone.
  if (found == entries_.end() || found->second.controller != controller) return;
  --found->second.holds;
  dropIfUnused(controller->chatKey());
}

void ChatControllers::dropIfUnused(const QString& chatKey) {
  const auto found = entries_.find(chatKey);
  if (found == entries_.end() || found->second.holds > 0 || found->second.controller->turnRunning()) return;
  // A coroutine that still runs on it holds its own reference.
  const std::shared_ptr<ChatController> leaving = found->second.controller;
  entries_.erase(found);
  // Disconnected before dispose, so that a turnEnded sent from there cannot call back into this
  // registry.
  leaving->disconnect(this);
  leaving->dispose();
}

void ChatControllers::closeAll() {
  std::map<QString, Entry> leaving;
  // The map is emptied first, so a hold released meanwhile finds no entry and changes no count.
  leaving.swap(entries_);
  for (auto& [key, entry] : leaving) {
    entry.controller->disconnect(this);
    entry.controller->dispose();
  }
}

} // namespace corvane
