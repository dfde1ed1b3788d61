/*
 * Makes a row of checkable formatting buttons from a constant table and reports presses without
 * applying any formatting. A press is announced twice: `pointerDown` when the mouse button goes
 * down, then `attributePressed` when the click completes. The check marks are driven from outside
 * through `setActive`.
 */
#include "view/ui/formatting_toolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

namespace corvane {
namespace {

// One row of the button table. The strings are read as Latin-1, so they must stay within that
// character set.
struct ButtonSpec {
  TextAttribute attribute;
  const char* label;
  const char* themeIcon;
  const char* fallback;  // shown where the desktop theme has no icon
  const char* objectName;
};

// The order here is the order on screen. An attribute without a row, such as
// `TextAttribute::link`, gets no button, and looking it up with `setActive`, `isActive` or
// `button` makes `at` throw.
constexpr ButtonSpec kButtons[] = {
    {TextAttribute::bold, "Bold", "format-text-bold", "B", "format-bold"},
    {TextAttribute::italic, "Italic", "format-text-italic", "I", "format-italic"},
    {TextAttribute::underline, "Underline", "format-text-underline", "U", "format-underline"},
    {TextAttribute::strike, "Strikethrough", "format-text-strikethrough", "S", "format-strikethrough"},
    {TextAttribute::background, "Highlight", "format-fill-color", "H", "format-highlight"},
};

} // namespace

FormattingToolbar::FormattingToolbar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const ButtonSpec& spec : kButtons) {
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(spec.objectName));
    button->setToolTip(QLatin1String(spec.label));
    button->setAccessibleName(QLatin1String(spec.label));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    const QIcon icon = QIcon::fromTheme(QLatin1String(spec.themeIcon));
    if (icon.isNull()) button->setText(QLatin1String(spec.fallback));
    else button->setIcon(icon);
    // Each button's font shows its own attribute, which is visible when the fallback letter stands
    // in for the icon: the "B" is bold, the "S" struck out.
    QFont font = button->font();
    font.setBold(spec.attribute == TextAttribute::bold);
    font.setItalic(spec.attribute == TextAttribute::italic);
    font.setUnderline(spec.attribute == TextAttribute::underline);
    font.setStrikeOut(spec.attribute == TextAttribute::strike);
    button->setFont(font);
    // A press on a button goes to the button and not to the toolbar, so `mousePressEvent` alone
    // would miss it.
    button->installEventFilter(this);
    // The check mark follows the selection, not the click: the field sets it after applying.
    connect(button, &QToolButton::clicked, this, [this, button, attribute = spec.attribute] {
      // A checkable button has already toggled itself when `clicked` arrives; this toggles it
      // back. `setChecked` does not emit `clicked`, so the handler does not run again.
      button->setChecked(!button->isChecked());
      emit attributePressed(attribute);
    });
    layout->addWidget(button);
    buttons_[spec.attribute] = button;
  }
  layout->addStretch();
}

void FormattingToolbar::setActive(TextAttribute attribute, bool active) {
  QToolButton* b = buttons_.at(attribute);
  b->setChecked(active);
  QPalette palette = b->palette();
  // The inactive colour comes from the toolbar's palette, because the button's own may still hold
  // the highlight from an earlier call. The `QWidget::` prefix is needed since the local `palette`
  // hides the method.
  palette.setColor(QPalette::ButtonText, active ? palette.color(QPalette::Highlight) : QWidget::palette().color(QPalette::ButtonText));
  b->setPalette(palette);
}

bool FormattingToolbar::isActive(TextAttribute attribute) const { return buttons_.at(attribute)->isChecked(); }

bool FormattingToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) emit pointerDown();
  // The base class filters nothing out, so the button still gets the press.
  return QWidget::eventFilter(watched, event);
}

void FormattingToolbar::mousePressEvent(QMouseEvent* event) {
  emit pointerDown();
  QWidget::mousePressEvent(event);
}

} // namespace corvane
