/*
 * Builds a tinted warning box whose wording depends on whether the provider is hosted and on how
 * far the endpoint reaches. The constructor chooses the texts once and puts a long and a short
 * version in the same grid; after that just visibility and colours change. A resize or a click on
 * Details goes through arrange, a palette change through applyTone. On loopback the child pointers
 * stay null, and arrange, applyTone and paintEvent test for that and return.
 */
#include "ai/providers/ui/endpoint_privacy_notice.h"

#include "ai/providers/ui/setup_icons.h"
#include "app/frame/buttons.h"
#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace corvane {

namespace {

// The full text and the hint are shown together; the brief text stands in for both when the notice
// is narrow.
struct NoticeTexts {
  QString full;
  QString hint;
  QString brief;
};

// Touches the first character alone, so names and abbreviations further on keep their case: "notes
// for AI" becomes "Notes for AI". An empty text stays empty.
QString capitalised(const QString& text) { return text.left(1).toUpper() + text.mid(1); }

// Hosted is tested before the reach, so a hosted provider gets its own wording whatever the reach
// is. Each branch has its own default for what is sent, used when the caller gives none.
NoticeTexts noticeTexts(EndpointReach reach, const QString& name, bool hosted,
                        const std::optional<QString>& whatIsSent) {
  if (hosted) {
    return {QStringLiteral("Everything the AI sees — ") +
                whatIsSent.value_or(QStringLiteral("your map outline, node text, notes and chat")) +
                QStringLiteral(" — is sent to ") + name +
                QStringLiteral(" over the internet and processed on their servers. Your maps stay encrypted on this "
                               "device; what you send for a reply does not stay here."),
            QStringLiteral("Pick a local runtime instead if a map must never leave this device."),
            whatIsSent ? capitalised(*whatIsSent) + QStringLiteral(" is sent to ") + name + QStringLiteral("'s servers.")
                       : QStringLiteral("Your map is sent to ") + name + QStringLiteral("'s servers.")};
  }
  if (reach == EndpointReach::publicInternet) {
    return {QStringLiteral("This endpoint is on the public internet, not your local network. Everything the AI "
                           "sees — ") +
                whatIsSent.value_or(QStringLiteral("your map outline, notes, and chat")) +
                QStringLiteral(" — will be sent there. Only use a server you run and trust."),
            QStringLiteral("Plain http:// to a public host is blocked — use an https:// address."),
            QStringLiteral("This endpoint is on the public internet.")};
  }
  // Takes every remaining reach. Loopback does not come this far, because the constructor returns
  // before it asks for texts.
  return {QStringLiteral("This ") + name +
              QStringLiteral(" server is on your local network. Make sure it's a machine you trust — anyone who can "
                             "reach it can read ") +
              whatIsSent.value_or(QStringLiteral("the prompts you send")) + u'.',
          QStringLiteral("HTTP (unencrypted) works only on your local network; a public server must use HTTPS."),
          QStringLiteral("This ") + name + QStringLiteral(" server is on your local network.")};
}

QLabel* wrappedLabel(const QString& text, const QString& objectName) {
  QLabel* label = plainLabel(text);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

} // namespace

EndpointPrivacyNotice::EndpointPrivacyNotice(EndpointReach reach, const QString& name, bool hosted,
                                             const std::optional<QString>& whatIsSent, QWidget* parent)
    : QWidget(parent), reach_(reach) {
  setObjectName(QStringLiteral("endpoint-reach-warning"));
  if (reach == EndpointReach::loopback) {
    // Nothing leaves the machine, so there is nothing to warn about; the place closes up.
    setMaximumHeight(0);
    // With the height held at 0, a later call that shows the widget again still takes no room in
    // the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QWidget::setVisible(false);
    return;
  }
  const NoticeTexts texts = noticeTexts(reach, name, hosted, whatIsSent);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(4);
  grid->setColumnStretch(1, 1);
  icon_ = new QLabel;
  icon_->setObjectName(QStringLiteral("endpoint-reach-icon"));
  icon_->setFixedSize(20, 20);
  // Spans all three rows, so the icon stands beside whichever version is visible.
  grid->addWidget(icon_, 0, 0, 3, 1, Qt::AlignTop);

  full_ = wrappedLabel(texts.full, QStringLiteral("endpoint-reach-text"));
  QFont semiBold = full_->font();
  semiBold.setWeight(QFont::DemiBold);
  full_->setFont(semiBold);
  hint_ = wrappedLabel(texts.hint, QStringLiteral("cleartext-hint"));
  grid->addWidget(full_, 0, 1, 1, 2);
  grid->addWidget(hint_, 1, 1, 1, 2);

  short_ = wrappedLabel(texts.brief, QStringLiteral("endpoint-reach-short"));
  details_ = textButton(QStringLiteral("Details"), QStringLiteral("endpoint-reach-details-toggle"));
  connect(details_, &QPushButton::clicked, this, [this] {
    // Nothing sets this back, so once opened the full text stays at any width.
    expanded_ = true;
    arrange();
  });
  // Shares the grid with the full text in rows 0 and 1. Hidden widgets take no space in a layout,
  // so only the visible version determines the height.
  grid->addWidget(short_, 2, 1);
  grid->addWidget(details_, 2, 2, Qt::AlignVCenter);

  applyTone();
  arrange();
}

// Worked out from the current palette at each call, so it follows a theme change. Lightness runs
// from 0 to 255; a window below 128 counts as dark and gets the light amber, any other the dark
// amber, to stand out from the background.
QColor EndpointPrivacyNotice::tone() const {
  if (alarming()) return errorColor(palette());
  const bool dark = palette().color(QPalette::Window).lightness() < 128;
  return dark ? QColor(0xFF, 0xC1, 0x4D) : QColor(0x8A, 0x55, 0x00);
}

void EndpointPrivacyNotice::applyTone() {
  if (!icon_) return;
  const QColor color = tone();
  icon_->setPixmap(lineIcon(drawWarningTriangle, palette(), color).pixmap(20, 20));
  // The hint is left out and keeps the normal text colour. Setting the palettes of these children
  // does not send this widget another palette change, so changeEvent is not entered again.
  for (QLabel* label : {full_, short_}) {
    QPalette tinted = label->palette();
    tinted.setColor(QPalette::WindowText, color);
    label->setPalette(tinted);
  }
  // The box itself is painted from the same tone, so it needs a repaint along with the labels.
  update();
}

void EndpointPrivacyNotice::arrange() {
  if (!full_) return;
  // A width of 420 shows the full version and 419 the short one, unless Details was clicked.
  const bool full = expanded_ || width() >= kFullWidth;
  full_->setVisible(full);
  hint_->setVisible(full);
  short_->setVisible(!full);
  details_->setVisible(!full);
}

void EndpointPrivacyNotice::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void EndpointPrivacyNotice::paintEvent(QPaintEvent*) {
  if (!full_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = tone();
  // Alpha is out of 255: 30 gives a fill of about 12 percent, so the text stays readable, and 120
  // gives an edge of about 47 percent.
  fill.setAlpha(30);
  QColor edge = tone();
  edge.setAlpha(120);
  painter.setPen(QPen(edge, 1));
  painter.setBrush(fill);
  // A 1 px pen is centred on its path. The half-pixel inset puts the whole stroke inside the
  // widget, where it is neither clipped nor blurred over two pixels.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void EndpointPrivacyNotice::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applyTone();
}

} // namespace corvane
