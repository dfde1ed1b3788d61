#pragma once

#include "ai/providers/reach/endpoint_reach.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace corvane {

// Says where AI requests go and who can read them ("endpoint-reach-warning"). Loopback shows
// nothing and takes no room. Below 420 px it shows a one-line short form with "Details"; from
// 420 px, or once expanded, the full text and its hint. An address on the public internet (a hosted
// provider's too) is drawn in the error colours, every other reach in amber.
class EndpointPrivacyNotice : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFullWidth = 420;

  // `name` names the provider or server; `whatIsSent` replaces the default wording of what is sent.
  EndpointPrivacyNotice(EndpointReach reach, const QString& name, bool hosted,
                        const std::optional<QString>& whatIsSent = std::nullopt, QWidget* parent = nullptr);

  bool expanded() const { return expanded_; }
  // Whether the notice warns in the error colours rather than amber.
  bool alarming() const { return reach_ == EndpointReach::publicInternet; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QColor tone() const;
  void applyTone();
  void arrange();

  EndpointReach reach_;
  bool expanded_ = false;
  QLabel* icon_ = nullptr;
  QLabel* full_ = nullptr;
  QLabel* hint_ = nullptr;
  QLabel* short_ = nullptr;
  QPushButton* details_ = nullptr;
};

} // namespace corvane
