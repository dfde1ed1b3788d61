/*
 * Shows the whole folder and the first kListed sub-projects as radio rows, and reports a tap
 * without moving the mark itself. A tap runs the row's callback, which goes through choose() to
 * the owner's onChoose_; the mark moves once the owner calls setValues() with the new choice.
 * setValues() copies the shown sub-projects into listed_, and each sub-project row finds its own
 * by position there, so the order of the rows and of listed_ must match.
 */
#include "analysis/runs/setup/ui/subproject_chooser.h"

#include "analysis/runs/formats/number_formats.h"
#include "analysis/runs/setup/existing_analysis_texts.h"
#include "analysis/runs/setup/ui/choice_accessible.h"
#include "analysis/runs/setup/ui/tone_label.h"
#include "app/frame/clamped_text.h"
#include "app/frame/line_icon.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

// One choice of the list: a radio mark, the title on one line and the subtitle on at most two.
// It never checks itself: the chooser sets what is chosen.
class ChoiceRow : public QAbstractButton {
 public:
  ChoiceRow(const QString& key, std::function<void()> onTap) {
    // Set first, before anything asks for the row's accessible interface.
    setProperty("subprojectChoice", true);
    setObjectName(key);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(SubprojectChooser::kRowMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    // The left margin of 36 leaves room for the radio mark, which paintEvent() centres at x = 18.
    row->setContentsMargins(36, 6, 8, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_ = new ClampedText(1);
    title_->setObjectName(QStringLiteral("choice_title"));
    subtitle_ = new ClampedText(2);
    subtitle_->setObjectName(QStringLiteral("choice_subtitle"));
    for (QWidget* text : {static_cast<QWidget*>(title_), static_cast<QWidget*>(subtitle_)}) {
      // Clicks and hovering pass through the texts to the row, so the whole row acts as one
      // button.
      text->setAttribute(Qt::WA_TransparentForMouseEvents);
      texts->addWidget(text);
    }
    row->addLayout(texts, 1);
    connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    applyColours();
  }

  void setTexts(const QString& title, const QString& subtitle) {
    if (title == title_->text() && subtitle == subtitle_->text()) return;
    title_->setText(title);
    subtitle_->setText(subtitle);
    // paintEvent() does not draw the button's own text, so the title is not painted twice.
    setText(title);
    setAccessibleDescription(subtitle);
  }

 protected:
  // QAbstractButton calls this on a click to toggle a checkable button. Left empty, the click
  // still emits clicked, but the mark stays put until setChosen() moves it, so a choice the owner
  // turns down is never shown as made.
  void nextCheckState() override {}
  void changeEvent(QEvent* event) override {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyColours();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    if (underMouse() || hasFocus()) painter.fillRect(rect(), colours.color(QPalette::AlternateBase));
    const QColor accent = colours.color(QPalette::Highlight);
    const QPointF centre(18, height() / 2.0);
    painter.setPen(QPen(isChecked() ? accent : colours.color(QPalette::PlaceholderText), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 7, 7);
    if (!isChecked()) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(centre, 3.5, 3.5);
  }

 private:
  void applyColours() { subtitle_->setColor(palette().color(QPalette::PlaceholderText)); }

  ClampedText* title_ = nullptr;
  ClampedText* subtitle_ = nullptr;
};

// Qt passes a class name as the key, but ChoiceRow has no Q_OBJECT and so no class name of its own
// there; the dynamic properties tell the rows and their group apart instead. Null leaves the
// object to Qt's other factories.
QAccessibleInterface* choiceAccessible(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  if (object->property("subprojectChoice").toBool()) return new ChoiceAccessible(static_cast<QWidget*>(object), QAccessible::RadioButton);
  // The list holding the rows is a group, so the radio rows form one set of exclusive choices.
  if (object->property("subprojectChoices").toBool()) return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
  return nullptr;
}

// Announces real changes only; without the early return each setValues() would announce rows whose
// state stayed the same.
void setChosen(QAbstractButton* row, bool chosen) {
  if (row->isChecked() == chosen) return;
  row->setChecked(chosen);
  announceChoiceChange(row);
}

// "apps/web" gives "web"; a path without a slash is given back whole.
QString lastSegment(const QString& path) { return path.section(u'/', -1); }

} // namespace

SubprojectChooser::SubprojectChooser(std::function<void(std::optional<Subproject>)> onChoose, QWidget* parent)
    : SetupCard(Look::outlined, 8, QStringLiteral("ca_subproject_list"), parent), onChoose_(std::move(onChoose)) {
  // The static initialiser installs the factory once, however many choosers are made, and before
  // this one's rows exist.
  static const bool accessibleInstalled = (QAccessible::installFactory(choiceAccessible), true);
  (void)accessibleInstalled;

  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  auto* icon = new QLabel;
  icon->setPixmap(lineIcon(drawFolder, palette()).pixmap(20, 20));
  heading->addWidget(icon, 0, Qt::AlignVCenter);
  auto* title = new ToneLabel(QStringLiteral("Several projects in this folder"), QStringLiteral("subproject_heading"));
  QFont semiBold = title->font();
  semiBold.setWeight(QFont::DemiBold);
  title->setFont(semiBold);
  heading->addWidget(title, 1);
  column()->addLayout(heading);
  column()->addWidget(new ToneLabel(QStringLiteral("Analyse one of them on its own, or the whole folder as one map."),
                                    QStringLiteral("subproject_hint"), ToneLabel::Tone::muted));

  rows_ = new QWidget;
  rows_->setProperty("subprojectChoices", true);
  rows_->setAccessibleName(QStringLiteral("Several projects in this folder"));
  auto* rows = new QVBoxLayout(rows_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  auto* whole = new ChoiceRow(QStringLiteral("ca_subproject_whole"), [this] { choose(std::nullopt); });
  whole_ = whole;
  rows->addWidget(whole_);
  column()->addWidget(rows_);

  notListed_ = new ToneLabel({}, QStringLiteral("ca_subproject_not_listed"), ToneLabel::Tone::muted);
  notListed_->setSmall();
  column()->addWidget(notListed_);
  // Until the owner gives values, the whole folder is chosen, no sub-project is listed and the
  // note is hidden.
  setValues({}, 0, std::nullopt);
}

void SubprojectChooser::setValues(const std::vector<Subproject>& subprojects, qint64 wholeFolderSourceFiles,
                                  const std::optional<QString>& chosen) {
  static_cast<ChoiceRow*>(whole_)->setTexts(QStringLiteral("The whole folder"), formatSourceFileCount(wholeFolderSourceFiles));
  setChosen(whole_, !chosen);

  listed_.assign(subprojects.begin(), subprojects.begin() + std::min<qsizetype>(qsizetype(subprojects.size()), kListed));
  // The rows are kept and refilled in place, never deleted: the dialog may answer a tap on one by
  // showing new values before the tap has ended.
  auto* rows = static_cast<QVBoxLayout*>(rows_->layout());
  // The layout's first item is the whole-folder row, hence the minus one: with 3 sub-projects
  // listed, rows are added until the layout holds 4 items.
  while (rows->count() - 1 < qsizetype(listed_.size())) {
    const size_t index = size_t(rows->count() - 1);
    // The row captures its position, not a sub-project, so after a refill it reports what it shows
    // now. The bounds check covers a row whose place has gone from a shorter list. choose()
    // receives a copy made for the call, so the owner may call setValues() from the callback
    // although that reassigns listed_.
    rows->addWidget(new ChoiceRow({}, [this, index] {
      if (index < listed_.size()) choose(listed_[index]);
    }));
  }
  for (int i = 1; i < rows->count(); ++i) {
    auto* row = static_cast<ChoiceRow*>(rows->itemAt(i)->widget());
    const size_t index = size_t(i - 1);
    row->setVisible(index < listed_.size());
    if (index >= listed_.size()) {
      // A spare row gives up its name, so a lookup by object name does not find a hidden row for a
      // sub-project no longer listed there.
      row->setObjectName({});
      continue;
    }
    const Subproject& subproject = listed_[index];
    row->setObjectName(QStringLiteral("ca_subproject_") + subproject.path);
    row->setTexts(lastSegment(subproject.path), subproject.path + QStringLiteral(" · ") + subproject.manifest + QStringLiteral(" · ") +
                                                    formatSourceFileCount(subproject.sourceFiles));
    // An empty `chosen` equals no path, so with the whole folder chosen each of these rows is
    // unmarked.
    setChosen(row, chosen == subproject.path);
  }

  // Signed on purpose: 25 sub-projects leave 5 for the note, while 3 give -17, which hides it.
  const qint64 hidden = qint64(subprojects.size()) - kListed;
  notListed_->setText(hidden > 0 ? smallerProjectsNote(hidden) : QString());
  notListed_->setVisible(hidden > 0);
}

void SubprojectChooser::choose(const std::optional<Subproject>& choice) {
  // Calling an empty std::function would throw, so a chooser made without a callback ignores taps.
  if (onChoose_) onChoose_(choice);
}

} // namespace corvane
