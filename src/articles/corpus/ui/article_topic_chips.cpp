#include "articles/corpus/ui/article_topic_chips.h"

#include "app/frame/flow_layout.h"
#include "app/frame/plain_text.h"
#include "settings/topic_interest.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A pin: a round head on a short needle, filled when the topic is pinned.
QIcon pinIcon(bool filled, const QColor& colour) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, 2.5);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.drawLine(QPointF(16, 17), QPointF(16, 29));
  painter.setBrush(filled ? QBrush(colour) : Qt::NoBrush);
  painter.drawEllipse(QPointF(16, 11), 7, 7);
  return QIcon(pixmap);
}

// A rounded chip; a pinned one is outlined and tinted in the accent colour.
QString chipStyle(const QPalette& palette) {
  const QColor accent = palette.color(QPalette::Highlight);
  const QColor outline = palette.color(QPalette::Mid);
  return QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 13px; padding: 3px 10px; }"
                        "QToolButton:checked { border: 1px solid %2; background: rgba(%3, %4, %5, 60); }")
      .arg(outline.name(), accent.name())
      .arg(accent.red())
      .arg(accent.green())
      .arg(accent.blue());
}

// A button's text reads "&" as a shortcut mark; a topic code is shown as it is.
QString literalButtonText(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

} // namespace

ArticleTopicChips::ArticleTopicChips(TopicUsageNotifier& topics, std::function<void(QCoro::Task<>)> saving, QWidget* parent)
    : QWidget(parent), topics_(topics), saving_(std::move(saving)) {
  setObjectName(QStringLiteral("paperwick_topics"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  empty_ = plainLabel(QStringLiteral("The arXiv categories you keep searching appear here and are kept up to date; pin "
                                     "one to keep all of it offline."));
  empty_->setObjectName(QStringLiteral("paperwick_topics_empty"));
  empty_->setWordWrap(true);
  column->addWidget(empty_);
  chips_ = new QWidget;
  flow_ = new FlowLayout(chips_, 8, 8);
  column->addWidget(chips_);
  connect(&topics_, &TopicUsageNotifier::changed, this, &ArticleTopicChips::rebuild);
  rebuild();
}

void ArticleTopicChips::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) rebuild();
}

void ArticleTopicChips::rebuild() {
  while (QLayoutItem* item = flow_->takeAt(0)) {
    // The tapped chip may be the one asking: it goes once its click has ended.
    QWidget* chip = item->widget();
    chip->hide();
    chip->setParent(nullptr);
    chip->deleteLater();
    delete item;
  }
  const TopicInterest& interest = topics_.value();
  const QStringList shown = topicsToKeep(interest);
  empty_->setVisible(shown.isEmpty());
  chips_->setVisible(!shown.isEmpty());
  const QColor colour = palette().color(QPalette::Highlight);
  const QString style = chipStyle(palette());
  for (const QString& code : shown) {
    const bool pinned = interest.pinned.contains(code);
    auto* chip = new QToolButton;
    chip->setObjectName(QStringLiteral("paperwick_topic_") + code);
    chip->setText(literalButtonText(code));
    chip->setAccessibleName(code);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setIcon(pinIcon(pinned, colour));
    chip->setStyleSheet(style);
    chip->setCheckable(true);
    chip->setChecked(pinned);
    chip->setToolTip(plainToolTip(pinned ? QStringLiteral("Unpin ") + code
                                         : QStringLiteral("Pin ") + code + QStringLiteral(": keep all of it offline")));
    connect(chip, &QToolButton::clicked, this, [this, code, pinned] {
      saving_(pinned ? topics_.unpin(code) : topics_.pin(code));
    });
    flow_->addWidget(chip);
    // Shown at once: a chip made while the palette changes is not shown by the layout later.
    chip->show();
  }
}

} // namespace corvane
