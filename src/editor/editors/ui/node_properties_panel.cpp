/*
 * Fills a dialog with what is attached to one map node and builds its widgets afresh whenever
 * contribution rows arrive or the size mode changes. rebuild() is the centre: it empties the
 * layout, picks the compact or the full form, fills the layout again and lets placeInWindow() size
 * the panel from the new widgets. The node, the rows and the flags last from one rebuild to the
 * next, the widgets do not, and body_ is null whenever the compact form is up.
 * showNodeProperties() drives it from outside: it shows the panel, waits for it to finish and then
 * starts the research if that was asked for.
 */
#include "editor/editors/ui/node_properties_panel.h"

#include "ai/map/contributions/ui/ai_contributions_list.h"
#include "app/frame/app_dialog.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/flow_layout.h"
#include "app/frame/plain_text.h"
#include "app/frame/tap_outside_closer.h"
#include "editor/editors/node_properties_content.h"
#include "editor/editors/ui/clamped_note_view.h"
#include "editor/editors/ui/editor_pictures.h"
#include "view/canvas/ai_contributions.h"
#include "view/canvas/node_link_opening.h"

#include <QCoroSignal>
#include <QEasingCurve>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

constexpr int panelWidth = 520;
// 520 less the 24 that buildFull() leaves on the left and on the right of its column, so 472.
constexpr int bodyWidth = panelWidth - 48;
constexpr int noteLines = 10;

// The colour is read when a widget is built, so a changed palette shows in icons and headings
// after the next rebuild().
QColor primary(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

QColor muted(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

QLabel* heading(const QString& text, QWidget* body) {
  auto* label = new QLabel(text.toUpper());
  QFont font = label->font();
  font.setWeight(QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  label->setFont(font);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, primary(body));
  label->setPalette(colors);
  return label;
}

// The scale multiplies the point size, so it needs a font sized in points: pointSizeF() is -1 for
// one sized in pixels.
QLabel* mutedText(const QString& text, QWidget* body, double scale = 1.0) {
  auto* label = plainLabel(text);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  label->setFont(font);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, muted(body));
  label->setPalette(colors);
  return label;
}

// A read-only view of a note or details, cut to ten lines.
ClampedNoteView* noteView(const QString& html, UrlLauncher& links, const QString& objectName) {
  auto* view = new ClampedNoteView(links, noteLines);
  view->setObjectName(objectName);
  view->setFrameShape(QFrame::NoFrame);
  view->viewport()->setAutoFillBackground(false);
  // The view is in no layout yet and has no width of its own to wrap at, so the width is handed in
  // with the text.
  view->setClampedHtml(html, bodyWidth);
  return view;
}

QToolButton* aiResearchButton(const QString& text, QWidget* body, bool filled) {
  auto* button = new QToolButton;
  // Both forms of the panel give their research button this one name, so a lookup by name works in
  // either.
  button->setObjectName(QStringLiteral("node-properties-ai-research-button"));
  button->setText(text);
  button->setIcon(sparklePicture(16, filled ? QColor(Qt::white) : primary(body)));
  button->setIconSize(QSize(16, 16));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  return button;
}

// The column is already installed on the body, so addWidget() makes the heading and the content
// children of the body, which deletes them with itself. The heading stands 6 above its content,
// and 12 below separate it from the next section.
QWidget* section(QVBoxLayout* column, const QString& title, QWidget* content, QWidget* body) {
  column->addWidget(heading(title, body));
  column->addSpacing(6);
  column->addWidget(content);
  column->addSpacing(12);
  return content;
}

QWidget* tagChips(const QStringList& tags) {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("node_properties_tags"));
  auto* flow = new FlowLayout(holder, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const QString& tag : tags) {
    auto* chip = plainLabel(tag);
    QFont font = chip->font();
    font.setPixelSize(12);
    chip->setFont(font);
    chip->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 6px; padding: 2px 8px; }"));
    flow->addWidget(chip);
  }
  return holder;
}

QWidget* attributeRows(const NodeAttributeList& attributes) {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("node_properties_attributes"));
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  grid->setColumnMinimumWidth(0, 110);
  grid->setColumnStretch(1, 1);
  int row = 0;
  for (const NodeAttribute& attribute : attributes) {
    auto* key = plainLabel(attribute.key);
    // The fixed width keeps every value starting at the same place; a longer key wraps and makes
    // its row taller instead of pushing the value aside.
    key->setFixedWidth(110);
    key->setWordWrap(true);
    QFont font = key->font();
    font.setWeight(QFont::DemiBold);
    key->setFont(font);
    auto* value = plainLabel(attribute.value);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(key, row, 0, Qt::AlignTop);
    // The row advances only here, after both labels have used it; top alignment keeps a short key
    // level with the first line of a long value.
    grid->addWidget(value, row++, 1, Qt::AlignTop);
  }
  return holder;
}

} // namespace

// The services are copied, but the copy still refers to the caller's link launcher and database,
// so both must outlive the panel.
NodePropertiesPanel::NodePropertiesPanel(MapNode node, NodePropertiesServices services, bool showAiContributions,
                                         QWidget* parent)
    : QDialog(parent),
      node_(std::move(node)),
      services_(services),
      showAiContributions_(showAiContributions),
      scrollPending_(showAiContributions) {
  setObjectName(QStringLiteral("node_properties_panel"));
  setWindowTitle(nodePropertiesTitle(node_));
  // Made before the watch below, because setContributions() rebuilds only when there is a layout
  // to fill.
  new QVBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  layout()->setSpacing(0);
  new TapOutsideCloser(this);
  if (services_.database) {
    // The callback holds a bare `this`, so the watch is kept as a member and goes with the panel.
    // It is declared after contributions_ and therefore destroyed before the list its callback
    // writes to.
    watch_ = nodeContributionsWatch(*services_.database, node_.mapId, node_.id,
                                    [this](const QList<schema::DbAiContribution>& rows) { setContributions(rows); });
  }
  // Needed even when there is no database: no rows are then reported, and this call alone fills
  // the panel.
  rebuild();
}

NodePropertiesPanel::~NodePropertiesPanel() = default;

// Each answer replaces the whole list. Its new length goes into the content that rebuild() makes,
// so the choice between the compact and the full form is taken again with every answer.
void NodePropertiesPanel::setContributions(QList<schema::DbAiContribution> rows) {
  contributions_ = std::move(rows);
  // The first answer comes while the panel is being made; rebuild() follows then anyway.
  if (layout()) rebuild();
}

void NodePropertiesPanel::rebuild() {
  // The reader keeps their place when rows arrive or the panel changes size.
  const int scrolled = body_ ? body_->verticalScrollBar()->value() : 0;
  while (QLayoutItem* item = layout()->takeAt(0)) {
    // Deleted later, not at once, because a rebuild can start inside a click on one of these
    // widgets: the expand button in the title bar calls setMaximised(), and must still exist when
    // that call returns to it.
    if (item->widget()) item->widget()->deleteLater();
    // takeAt() hands the item over to the caller, and deleting the item does not delete its
    // widget.
    delete item;
  }
  // The old area is about to be deleted. buildFull() sets a new one, while the compact form leaves
  // this null, which the other methods test for.
  body_ = nullptr;
  const NodePropertiesContent content = NodePropertiesContent::of(node_, contributions_.size());
  // A caller that asks for the contributions gets the full form even for an empty node, since the
  // compact one has no such section to scroll to.
  compact_ = content.isEmpty() && !showAiContributions_;
  if (compact_)
    buildCompact();
  else
    buildFull();
  // Comes after the build, since it measures the widgets that were just added.
  placeInWindow();
  if (body_ && scrolled > 0) {
    // Once the new body has its size, and with it its scroll range.
    QTimer::singleShot(0, body_, [bar = body_->verticalScrollBar(), scrolled] { bar->setValue(scrolled); });
  }
}

void NodePropertiesPanel::buildCompact() {
  auto* card = new QWidget;
  // The compact panel takes its size from its content, so this is what keeps it from shrinking to
  // the width of its text.
  card->setMinimumWidth(380);
  auto* column = new QVBoxLayout(card);
  // The close button sits 4 from the top and 12 from the right; the rest keeps 24 to the edges.
  column->setContentsMargins(24, 4, 12, 24);
  column->setSpacing(0);
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("dialog_close"));
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setToolTip(QStringLiteral("Close"));
  close->setAutoRaise(true);
  // reject() emits finished, the signal showNodeProperties() waits for.
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  column->addWidget(close, 0, Qt::AlignRight);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("node_properties_info"));
  icon->setPixmap(infoPicture(36, primary(card)).pixmap(36, 36));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  auto* title = new QLabel(QStringLiteral("No properties"));
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  titleFont.setWeight(QFont::Medium);
  title->setFont(titleFont);
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addSpacing(4);
  auto* text = mutedText(QStringLiteral("This node has no links, tags, attributes, or notes yet."), card);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addSpacing(16);
  column->addWidget(researchButton(QStringLiteral("Generate first note with AI"), card, true), 0, Qt::AlignHCenter);
  // The centred parts keep 24 on the right too.
  for (int i = 1; i < column->count(); ++i) {
    if (QWidget* part = column->itemAt(i)->widget()) part->setContentsMargins(0, 0, 12, 0);
  }
  layout()->addWidget(card);
}

void NodePropertiesPanel::buildFull() {
  auto* info = new QLabel;
  info->setObjectName(QStringLiteral("node_properties_info"));
  info->setPixmap(infoPicture(20, primary(this)).pixmap(20, 20));
  info->setContentsMargins(0, 0, 10, 0);
  // The button is made anew with each rebuild, so it is given the current state to start from.
  auto* toggle = new ExpandToggleButton(maximised_, [this](bool on) { setMaximised(on); });
  const QString title = nodePropertiesTitle(node_);
  // (520 - 140) * 2 is 760 pixels, about two lines of 380 for the title. A longer one is cut with
  // an ellipsis, measured in the panel's own font.
  const QString shownTitle = fontMetrics().elidedText(title, Qt::ElideRight, (panelWidth - 140) * 2);

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("node_properties_body"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 12, 24, 12);
  column->setSpacing(0);
  const NodePropertiesContent content = NodePropertiesContent::of(node_, contributions_.size());
  if (!content.link.isEmpty()) {
    auto* link = new QToolButton;
    link->setObjectName(QStringLiteral("node_properties_link"));
    link->setAutoRaise(true);
    link->setIcon(linkPicture(14, primary(body)));
    link->setIconSize(QSize(14, 14));
    link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont font = link->font();
    font.setPixelSize(13);
    font.setUnderline(true);
    link->setFont(font);
    // A button reads "&" as a shortcut mark; doubled, it shows as written.
    link->setText(QFontMetrics(font).elidedText(content.link, Qt::ElideRight, bodyWidth - 30).replace(u'&', QStringLiteral("&&")));
    link->setToolTip(plainToolTip(content.link));
    link->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border-radius: 8px; padding: 2px 4px; }").arg(primary(body).name()));
    link->setCursor(Qt::PointingHandCursor);
    // The click opens the whole link, not the shortened text on the button. It is copied into the
    // handler because `content` is gone by the time anyone clicks.
    connect(link, &QToolButton::clicked, this, [this, target = content.link] {
      // The panel tells nothing of the outcome: a link that is not opened simply stays shut.
      openNodeLink(target, services_.links);
    });
    section(column, QStringLiteral("Link"), link, body);
  }
  // The analysis's evidence section brings its own heading and opens the files it lists.
  QWidget* evidence = !content.evidence.isEmpty() && services_.evidenceSection ? services_.evidenceSection(node_, body) : nullptr;
  if (evidence) {
    column->addWidget(evidence);
  } else if (!content.evidence.isEmpty()) {
    // One label for all paths, a line each, so that a selection can run across several of them.
    auto* paths = mutedText(content.evidence.join(QLatin1Char('\n')), body, 0.9);
    paths->setObjectName(QStringLiteral("node_properties_evidence"));
    paths->setTextInteractionFlags(Qt::TextSelectableByMouse);
    section(column, QStringLiteral("Evidence"), paths, body);
  }
  if (!content.tags.isEmpty()) section(column, QStringLiteral("Tags"), tagChips(content.tags), body);
  if (!content.attributes.isEmpty())
    section(column, QStringLiteral("Attributes"), attributeRows(content.attributes), body);
  // Details of nothing but white space count as none, and the section is left out together with
  // its heading.
  if (!content.detailsHtml.trimmed().isEmpty())
    section(column, QStringLiteral("Details"),
            noteView(content.detailsHtml, services_.links, QStringLiteral("node_properties_details")), body);

  auto* note = new QWidget;
  auto* noteColumn = new QVBoxLayout(note);
  noteColumn->setContentsMargins(0, 0, 0, 0);
  noteColumn->setSpacing(0);
  // Unlike the sections above, this one is built even without content, because it carries the
  // research button.
  if (content.noteHtml.trimmed().isEmpty()) {
    noteColumn->addWidget(mutedText(QStringLiteral("No note yet. Use AI Research to generate one."), body, 0.9));
  } else {
    noteColumn->addWidget(noteView(content.noteHtml, services_.links, QStringLiteral("node_properties_note")));
  }
  noteColumn->addSpacing(8);
  auto* research = researchButton(QStringLiteral("AI Research"), body, false);
  QFont small = research->font();
  small.setPixelSize(12);
  research->setFont(small);
  research->setAutoRaise(true);
  noteColumn->addWidget(research, 0, Qt::AlignLeft);
  noteColumn->addSpacing(8);
  section(column, QStringLiteral("Note"), note, body);

  // With showAiContributions_ the list is added even for no rows, so that scrollToContributions()
  // has something to find.
  if (content.contributions > 0 || showAiContributions_) {
    column->addSpacing(24);
    auto* contributions =
        new AiContributionsList(contributions_, sparklePicture(16, AiContributionsList::headingColor()));
    // scrollToContributions() looks the section up by this name, so the two must stay alike.
    contributions->setObjectName(QStringLiteral("node_properties_ai_contributions"));
    column->addWidget(contributions);
    column->addSpacing(8);
  }
  // Takes up the spare height of a large panel, so that the sections stay together at the top.
  column->addStretch(1);

  body_ = new QScrollArea;
  body_->setObjectName(QStringLiteral("node_properties_scroll"));
  body_->setFrameShape(QFrame::NoFrame);
  body_->setWidgetResizable(true);
  // A bar that is always there keeps the width of the content constant; one that came and went
  // would wrap the text anew each time.
  body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->setWidget(body);
  layout()->addWidget(new DialogTitleBar({shownTitle, info, nullptr, {toggle}, true, [this] { reject(); }}));
  // The divider is made from the scroll area and stands above it, which is why the area is created
  // before any of the three is added.
  layout()->addWidget(scrollEdgeDivider(body_));
  layout()->addWidget(body_);
}

QToolButton* NodePropertiesPanel::researchButton(const QString& text, QWidget* body, bool filled) {
  QToolButton* button = aiResearchButton(text, body, filled);
  // Without AI on this editor there is nothing to open.
  button->setEnabled(bool(services_.research));
  connect(button, &QToolButton::clicked, this, [this] {
    // Set before reject(), since that emits finished and showNodeProperties() reads the flag once
    // it resumes. The research itself is not started here.
    researchAsked_ = true;
    reject();
  });
  return button;
}

// The rebuild does the resizing too, through placeInWindow(), and gives the new expand button its
// state.
void NodePropertiesPanel::setMaximised(bool maximised) {
  maximised_ = maximised;
  rebuild();
}

void NodePropertiesPanel::placeInWindow() {
  QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
  const QSize area = window ? window->size() : QSize(1280, 720);
  if (compact_) {
    // An earlier full form may have left its limits on the panel; they would hold adjustSize()
    // back, so they are lifted first.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    return;
  }
  const int most = int(computeDialogHeight(area, 0.8, 400));
  // The width gives way in a narrow window: 560 wide asks for min(520, 480) = 480, and from 600 on
  // it is the full 520.
  const SizeConstraints fitted =
      fitDialogToScreen({QSize(0, 0), QSize(std::min(panelWidth, area.width() - 80), most)}, maximised_, area);
  setMinimumSize(fitted.minimum);
  setMaximumSize(fitted.maximum);
  // As tall as the sections need, up to the most the window allows.
  int wanted = 0;
  for (int i = 0; i < layout()->count(); ++i) {
    QWidget* part = layout()->itemAt(i)->widget();
    // The scroll area is left out because its own size hint does not give the full height of what
    // it holds; that is added below.
    if (part && part != body_) wanted += part->sizeHint().height();
  }
  // Wrapped text is taller the narrower it is, so the height is asked for at the final width. With
  // 60 for the parts above and 300 for the content, wanted is 362; if the most is 576 the panel is
  // 362 tall, while a content of 700 stops at 576 and scrolls.
  if (body_) wanted += body_->widget()->layout()->totalHeightForWidth(fitted.maximum.width()) + 2;
  resize(fitted.maximum.width(), maximised_ ? area.height() : std::min(most, wanted));
  // The panel is a window of its own, so the corner it should cover has to be given in screen
  // coordinates.
  if (maximised_ && window) move(window->mapToGlobal(QPoint(0, 0)));
}

void NodePropertiesPanel::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!scrollPending_) return;
  // Cleared at the first show, so that showing the panel again does not pull the reader away from
  // their place.
  scrollPending_ = false;
  // After the first frame, once the section has its place.
  QTimer::singleShot(0, this, [self = QPointer<NodePropertiesPanel>(this)] {
    if (self && self->isVisible()) self->scrollToContributions();
  });
}

void NodePropertiesPanel::scrollToContributions() {
  if (!body_) return;
  auto* section = body_->widget()->findChild<QWidget*>(QStringLiteral("node_properties_ai_contributions"));
  if (!section) return;
  QScrollBar* bar = body_->verticalScrollBar();
  // Brings the bottom of the section 12 above the lower edge of the view. With y 900, height 200
  // and a view of 500 that is 612, or 600 if the bar ends there; content shorter than the view
  // gives a negative number, raised to 0. y() counts from the body because the section is its
  // direct child.
  const int target = std::clamp(section->y() + section->height() - body_->viewport()->height() + 12, 0, bar->maximum());
  // Scrolls down only: a reader who is already that far or further stays there.
  if (target <= bar->value()) return;
  auto* animation = new QPropertyAnimation(bar, "value", this);
  QEasingCurve easeOut(QEasingCurve::BezierSpline);
  // The curve leaves quickly and slows towards the end.
  easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  animation->setEasingCurve(easeOut);
  animation->setDuration(350);
  animation->setStartValue(bar->value());
  animation->setEndValue(target);
  // Without this the finished animation would stay a child of the panel until the panel goes.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The node and the services are taken by value, so they live on in the coroutine while it waits;
// `parent` is used only before the wait.
QCoro::Task<> showNodeProperties(QWidget* parent, MapNode node, NodePropertiesServices services,
                                 bool showAiContributions) {
  QPointer<NodePropertiesPanel> panel = new NodePropertiesPanel(std::move(node), services, showAiContributions, parent);
  // Not window-modal: a blocked window would never report the tap outside that closes the
  // panel, and the panel's own filter keeps every other press away from the page meanwhile.
  panel->show();
  co_await qCoro(panel.data(), &QDialog::finished);
  // The parent may be deleted during the wait and take the panel with it. The pointer is then
  // null, and no research is started.
  const bool research = panel && panel->researchAsked();
  // The coroutine may be resumed from inside the panel's own finished signal, so the panel must
  // not be deleted on the spot.
  if (panel) panel->deleteLater();
  // The research panel opens once this one has gone, not over it.
  if (research && services.research) services.research();
}

} // namespace corvane
