#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;

namespace corvane {

class FlowLayout;
class TopicUsageNotifier;

// The topics the article data keeps offline: the followed ones, then the pinned ones that are not
// followed, by code; one chip each ("paperwick_topic_" + code) with a filled pin and a selected
// look when pinned. A tap pins or unpins; `saving` awaits the store of that change.
class ArticleTopicChips : public QWidget {
  Q_OBJECT
 public:
  ArticleTopicChips(TopicUsageNotifier& topics, std::function<void(QCoro::Task<>)> saving, QWidget* parent = nullptr);

 protected:
  // The chips take their colours from the palette.
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  TopicUsageNotifier& topics_;
  std::function<void(QCoro::Task<>)> saving_;
  QLabel* empty_ = nullptr;
  QWidget* chips_ = nullptr;
  FlowLayout* flow_ = nullptr;
};

} // namespace corvane
