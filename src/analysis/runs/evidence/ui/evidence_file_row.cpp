/*
 * Builds one row for a cited path and keeps its icon, button and message in step with the disk and
 * the theme. The stored path is resolved once, at construction; a press checks the file again
 * through openEvidenceFile, shows the resulting message, redraws the button and then tells the
 * owner. Palette and font changes run the same three refresh steps as construction, and a resize
 * only refits the path.
 */
#include "analysis/runs/evidence/ui/evidence_file_row.h"

#include "analysis/runs/evidence/evidence_file_check.h"
#include "analysis/runs/evidence/evidence_opening.h"
#include "app/frame/buttons.h"
#include "app/frame/line_icon.h"
#include "app/frame/path_text.h"
#include "app/frame/plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

constexpr int kIconSize = 16;
// Rows keep one height whether or not they have a button.
constexpr int kLineHeight = 24;

// A page with a folded corner.
void drawFileSign(QPainter& painter) {
  painter.drawPolygon(QPolygonF{{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}});
  painter.drawPolyline(QPolygonF{{14, 3}, {14, 8}, {19, 8}});
}

// An arrow leaving a box.
void drawOpenSign(QPainter& painter) {
  painter.drawPolyline(QPolygonF{{11, 5}, {5, 5}, {5, 19}, {19, 19}, {19, 13}});
  painter.drawLine(QPointF(12, 12), QPointF(20, 4));
  painter.drawPolyline(QPolygonF{{14, 4}, {20, 4}, {20, 10}});
}

// Whether the button shows rather than opens: decided by the path and, where the file is
// already there, by what it is on disk (an executable bit turns "Open file" into a reveal).
// Without a folder the path's own rule tells what the button would do.
bool showsInFolder(const std::optional<QString>& folder, const std::optional<ResolvedEvidencePath>& resolved,
                   const QString& storedPath) {
  // The root "/" stands in for the unknown folder, so only the path's form and extension count.
  // "src/main.py" gives "Show in folder", since py is on the list of launched extensions; a
  // malformed path counts as a reveal too.
  if (!folder || !resolved) {
    const auto anywhere = resolveEvidencePath(QStringLiteral("/"), storedPath);
    return !anywhere || anywhere->openRefused;
  }
  if (resolved->openRefused) return true;
  // A file that is missing or outside keeps the "Open file" label; pressing the button then brings
  // up the message that says why.
  const EvidenceFileCheck check = checkEvidenceFile(*folder, *resolved);
  return check.state == EvidenceFileState::present && check.reveal;
}

} // namespace

// The members are initialised in the order the class declares them, so valid_ must read
// storedPath_, which is already filled, and not the parameter, which has been moved from.
EvidenceFileRow::EvidenceFileRow(QString storedPath, std::optional<QString> projectFolder, EvidenceServices services,
                                 QString message, MessageChanged messageChanged, QWidget* parent)
    : QWidget(parent),
      storedPath_(std::move(storedPath)),
      projectFolder_(std::move(projectFolder)),
      valid_(isWellFormedEvidencePath(storedPath_)),
      services_(services),
      messageChanged_(std::move(messageChanged)) {
  setObjectName(QStringLiteral("evidence-file-row"));
  // Stays empty without a folder or for a malformed path. updateAction() disables the button by
  // it, and openFile() returns early.
  if (projectFolder_) resolved_ = resolveEvidencePath(*projectFolder_, storedPath_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 2, 0, 2);
  column->setSpacing(2);
  auto* line = new QHBoxLayout;
  line->setSpacing(6);
  column->addLayout(line);

  sign_ = new QLabel(this);
  sign_->setFixedSize(kIconSize, kIconSize);
  line->addWidget(sign_);

  path_ = plainLabel({}, this);
  path_->setObjectName(QStringLiteral("evidence-file-path"));
  path_->setToolTip(plainToolTip(storedPath_));
  path_->setAccessibleName(QStringLiteral("Evidence file: ") + storedPath_);
  path_->setMinimumWidth(40);
  path_->setMinimumHeight(kLineHeight);
  // With the Ignored policy the label's text does not set its width, so a long path cannot widen
  // the row; fitPath() shortens the text to the width the layout gives.
  path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(path_, 1);

  // A malformed path gets no button at all, so action_ stays null and must be tested before use.
  if (valid_) {
    action_ = new QToolButton(this);
    action_->setObjectName(QStringLiteral("evidence-file-action"));
    action_->setAutoRaise(true);
    action_->setIconSize(QSize(kIconSize, kIconSize));
    action_->setFixedSize(kLineHeight, kLineHeight);
    connect(action_, &QToolButton::clicked, this, &EvidenceFileRow::openFile);
    line->addWidget(action_);
  }

  message_ = plainLabel({}, this);
  message_->setObjectName(QStringLiteral("evidence-file-message"));
  message_->setWordWrap(true);
  // Indented by the icon's 16 pixels plus the line's spacing of 6, so the message starts 22 pixels
  // in, right under the path.
  message_->setContentsMargins(kIconSize + 6, 0, 0, 0);
  column->addWidget(message_);

  setMessage(message);
  updateAction();
  fitPath();
}

QString EvidenceFileRow::message() const { return message_->text(); }

void EvidenceFileRow::openFile() {
  if (!resolved_ || !projectFolder_) return;
  setMessage(openEvidenceFile(*projectFolder_, *resolved_, services_.opener, services_.clipboard));
  // The file may have changed since the button was last drawn, for example by gaining an
  // executable bit, so its label is worked out again.
  updateAction();
  if (messageChanged_) messageChanged_(storedPath_, message_->text());
}

void EvidenceFileRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitPath();
}

void EvidenceFileRow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    // Setting the same text again takes the error colour from the new palette; the label holds a
    // palette of its own, which would otherwise keep the old colour.
    setMessage(message_->text());
    updateAction();
    fitPath();
  }
}

void EvidenceFileRow::setMessage(const QString& message) {
  message_->setText(message);
  message_->setVisible(!message.isEmpty());
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, errorColor(this->palette()));
  message_->setPalette(palette);
}

void EvidenceFileRow::updateAction() {
  // The icon is drawn into a pixmap with the palette's colours, so it has to be made anew after a
  // theme change.
  sign_->setPixmap(lineIcon(drawFileSign, palette(), palette().color(QPalette::PlaceholderText))
                       .pixmap(kIconSize, kIconSize));
  if (!action_) return;
  action_->setEnabled(resolved_.has_value());
  const bool reveal = showsInFolder(projectFolder_, resolved_, storedPath_);
  const QString text = reveal ? QStringLiteral("Show in folder") : QStringLiteral("Open file");
  action_->setToolTip(text);
  action_->setAccessibleName(text);
  action_->setIcon(lineIcon(reveal ? drawFolder : drawOpenSign, palette()));
}

void EvidenceFileRow::fitPath() {
  const int width = path_->contentsRect().width();
  // Before the layout has given the label a width the full path is set; the first resize then fits
  // it.
  path_->setText(width > 0 ? fitPathToWidth(storedPath_, {}, path_->font(), 1.0, width) : storedPath_);
}

} // namespace corvane
