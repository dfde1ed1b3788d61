#pragma once

#include "ai/map/chat/chat_controller.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

namespace corvane {

// The chat controllers of the application by chat key. A chat panel holds its key's controller
// for as long as it is open. A controller stays while its turn runs, so a reply still streaming
// when its panel closed is stored; once idle and held by no panel it goes, so a chat opened again
// reads the stored rows afresh (what a share import added included). All go when the database
// closes.
class ChatControllers : public QObject {
  Q_OBJECT
 public:
  // One panel's hold on a controller; releasing the last hold of an idle controller lets it go.
  class Hold {
   public:
    Hold() = default;
    Hold(ChatControllers* registry, std::shared_ptr<ChatController> controller);
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

    ChatController* operator->() const { return controller_.get(); }
    ChatController& operator*() const { return *controller_; }
    const std::shared_ptr<ChatController>& controller() const { return controller_; }
    void release();

   private:
    QPointer<ChatControllers> registry_;
    std::shared_ptr<ChatController> controller_;
  };

  explicit ChatControllers(ChatServices services, QObject* parent = nullptr);
  ~ChatControllers() override;

  // The key's controller, made on first request.
  Hold hold(const QString& chatKey);
  // The key's controller while it is kept, else null.
  std::shared_ptr<ChatController> find(const QString& chatKey) const;
  qsizetype size() const { return qsizetype(entries_.size()); }
  // The database closed: every controller is disposed and forgotten.
  void closeAll();

 private:
  struct Entry {
    std::shared_ptr<ChatController> controller;
    int holds = 0;
  };

  void release(const std::shared_ptr<ChatController>& controller);
  void dropIfUnused(const QString& chatKey);

  ChatServices services_;
  std::map<QString, Entry> entries_;
};

} // namespace corvane
