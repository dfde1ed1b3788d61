#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace corvane {

// A cancel handle shared between whoever may stop an operation and the operation itself. It is
// cancelled once, with a reason text; operations check it or listen for `cancelled`.
class CancelToken : public QObject {
  Q_OBJECT
 public:
  static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }

  bool isCancelled() const { return cancelled_; }
  const QString& reason() const { return reason_; }
  void cancel(const QString& reason) {
    if (cancelled_) return;
    cancelled_ = true;
    reason_ = reason;
    emit cancelled(reason);
  }

 signals:
  void cancelled(const QString& reason);

 private:
  bool cancelled_ = false;
  QString reason_;
};

} // namespace corvane
