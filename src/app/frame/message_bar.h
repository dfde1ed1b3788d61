#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

// The floating bar's body: a rounded surface with an optional leading element, the message
// taking the free width, then the trailing buttons.
class MessageBarContent : public QWidget {
  Q_OBJECT
 public:
  MessageBarContent(QWidget* leading, const QString& message, QList<QWidget*> trailing, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Where a screen shows its one-sentence feedback: a bar floating 16 from the left, right and
// bottom edges of `screen`. Only one bar shows at a time.
class MessageBarHost : public QObject {
  Q_OBJECT
 public:
  explicit MessageBarHost(QWidget* screen);

  void show(const QString& message, std::optional<std::chrono::milliseconds> duration, const QString& actionLabel,
            std::function<void()> action);
  void hide();
  // The bar that is showing, or null.
  QWidget* currentBar() const { return bar_; }
  QString currentMessage() const { return message_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QPointer<QWidget> screen_;
  QPointer<QWidget> bar_;
  QString message_;
  QTimer timer_;
};

// Shows `message` in the host's bar: 4 seconds, or 8 with an action, unless a duration is given.
void showMessageBar(MessageBarHost& host, const QString& message,
                    std::optional<std::chrono::milliseconds> duration = std::nullopt, const QString& actionLabel = {},
                    std::function<void()> action = {});

} // namespace corvane
