/*
 * Lets the user change a node's style on a working copy and hands the copy back only on "Apply". A
 * free function builds the controls first, because the base dialog wants its content at
 * construction; the constructor then connects them. Each control's handler makes a changed copy
 * and passes it to setWorking(), which stores it and calls showWorking() to bring the chips and
 * drop-downs in line. "Apply" copies the working style to applied_, which editNodeStyle() reads
 * from the editor.
 */
#include "editor/editors/ui/node_style_editor.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/flow_layout.h"
#include "editor/editors/node_style_choices.h"
#include "app/frame/bottom_sheet.h"
#include "editor/editors/ui/color_row.h"
#include "editor/editors/ui/editor_pictures.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QLabel* sectionHeading(const QString& text) {
  auto* heading = new QLabel(text);
  QFont font = heading->font();
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  return heading;
}

// A click flips the checked state by itself before the handler runs, and no button group ties the
// chips together; showWorking() then sets the state that the working style calls for.
QToolButton* chip(const QString& text, const QString& objectName) {
  auto* button = new QToolButton;
  button->setObjectName(objectName);
  button->setText(text);
  button->setCheckable(true);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIconSize(QSize(16, 16));
  button->setMinimumHeight(32);
  button->setStyleSheet(
      QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 8px; "
                     "padding: 4px 10px; }"
                     "QToolButton:checked { background: palette(highlight); "
                     "color: palette(highlighted-text); border-color: palette(highlight); }"));
  return button;
}

QComboBox* dropDown(const QString& objectName) {
  auto* combo = new QComboBox;
  combo->setObjectName(objectName);
  combo->setMinimumWidth(90);
  return combo;
}

} // namespace

// The body's controls, made before the frame so that the frame can carry them.
struct NodeStyleEditor::Controls {
  // The other pointers lead to widgets inside this area. Controls only refers to them and deletes
  // none.
  QScrollArea* scroll = nullptr;
  QList<std::pair<NodeShape, QToolButton*>> shapes;
  QList<std::pair<StyleColorRole, ColorRow*>> colors;
  QToolButton* bold = nullptr;
  QToolButton* italic = nullptr;
  QComboBox* fontSize = nullptr;
  QComboBox* dash = nullptr;
  QComboBox* width = nullptr;
};

namespace {

// Of the given style only the colours are filled in here. The chips and drop-downs are left unset
// until the constructor calls showWorking().
std::unique_ptr<NodeStyleEditor::Controls> makeControls(const NodeStyle& style) {
  auto owned = std::make_unique<NodeStyleEditor::Controls>();
  NodeStyleEditor::Controls& body = *owned;
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("node_style_body"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  column->addWidget(sectionHeading(QStringLiteral("Shape")));
  auto* shapes = new QWidget;
  auto* shapeFlow = new FlowLayout(shapes, 8, 8);
  shapeFlow->setContentsMargins(0, 0, 0, 0);
  for (const OfferedShape& offered : offeredShapes()) {
    auto* button = chip(offered.label, QStringLiteral("style_shape_") + enumName(offered.shape));
    button->setIcon(shapePicture(offered.shape, 16, content->palette().color(QPalette::WindowText)));
    shapeFlow->addWidget(button);
    // Kept in pairs so that the constructor can tie each button to its shape and showWorking() can
    // compare the two.
    body.shapes.append({offered.shape, button});
  }
  column->addWidget(shapes);
  column->addSpacing(16);

  column->addWidget(sectionHeading(QStringLiteral("Colors")));
  auto* colors = new QWidget;
  auto* colorGrid = new QGridLayout(colors);
  colorGrid->setContentsMargins(0, 0, 0, 0);
  colorGrid->setHorizontalSpacing(16);
  colorGrid->setVerticalSpacing(8);
  colorGrid->setColumnStretch(1, 1);
  int row = 0;
  for (const StyleColorRow& color : styleColorRows()) {
    colorGrid->addWidget(new QLabel(color.label), row, 0);
    // The row gets its colour once, here. Later changes start in the row itself, so showWorking()
    // does not set it again.
    auto* colorRow = new ColorRow(color.label, styleColor(style, color.role));
    colorGrid->addWidget(colorRow, row++, 1);
    body.colors.append({color.role, colorRow});
  }
  column->addWidget(colors);
  column->addSpacing(16);

  column->addWidget(sectionHeading(QStringLiteral("Font")));
  auto* font = new QHBoxLayout;
  font->setSpacing(8);
  body.bold = chip(QStringLiteral("B"), QStringLiteral("style_bold"));
  QFont boldFont = body.bold->font();
  boldFont.setWeight(QFont::Bold);
  body.bold->setFont(boldFont);
  body.italic = chip(QStringLiteral("I"), QStringLiteral("style_italic"));
  QFont italicFont = body.italic->font();
  italicFont.setItalic(true);
  body.italic->setFont(italicFont);
  body.fontSize = dropDown(QStringLiteral("style_font_size"));
  // The label is for the eye and the number goes along as item data: the handler reads it back
  // from there, and selectData() searches by it.
  for (double size : offeredFontSizes()) body.fontSize->addItem(fontSizeLabel(size), size);
  font->addWidget(body.bold);
  font->addWidget(body.italic);
  font->addSpacing(8);
  font->addWidget(new QLabel(QStringLiteral("Size")));
  font->addWidget(body.fontSize);
  font->addStretch(1);
  column->addLayout(font);
  column->addSpacing(16);

  column->addWidget(sectionHeading(QStringLiteral("Border")));
  auto* border = new QHBoxLayout;
  border->setSpacing(8);
  body.dash = dropDown(QStringLiteral("style_border_dash"));
  // Stored as a plain int, so the search in showWorking() must pass an int as well, and the
  // handler casts it back to the enum.
  for (DashPattern dash : offeredBorderDashes()) body.dash->addItem(enumName(dash), int(dash));
  body.width = dropDown(QStringLiteral("style_border_width"));
  for (double width : offeredBorderWidths()) body.width->addItem(borderWidthLabel(width), width);
  border->addWidget(new QLabel(QStringLiteral("Style")));
  border->addWidget(body.dash);
  border->addSpacing(16);
  border->addWidget(new QLabel(QStringLiteral("Width")));
  border->addWidget(body.width);
  border->addStretch(1);
  column->addLayout(border);
  column->addStretch(1);

  body.scroll = new QScrollArea;
  body.scroll->setObjectName(QStringLiteral("node_style_scroll"));
  body.scroll->setFrameShape(QFrame::NoFrame);
  body.scroll->setWidgetResizable(true);
  body.scroll->setWidget(content);
  return owned;
}

AppDialog::Options editorOptions(QScrollArea* body, bool asDialog) {
  AppDialog::Options options;
  options.title = QStringLiteral("Node style");
  options.content = body;
  options.scrollingContent = body;
  options.closeButton = asDialog;
  // The constructor finds both buttons by these names and as QPushButton; a name changed in one
  // place only would leave its button without effect.
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("node_style_cancel")),
                     filledButton(QStringLiteral("Apply"), QStringLiteral("node_style_apply"))};
  return options;
}

// findData() gives -1 for a value that is not in the list, and the combo then shows no choice at
// all.
void selectData(QComboBox* combo, const QVariant& value) {
  // The handlers listen to activated, which comes from the user's choice alone; the blocker also
  // silences the index change for anyone else who listens.
  const QSignalBlocker quiet(combo);
  combo->setCurrentIndex(combo->findData(value));
}

} // namespace

// Delegates so that the controls exist as an argument before the base class is built, which a
// member could not do.
NodeStyleEditor::NodeStyleEditor(const NodeStyle& style, bool asDialog, QWidget* parent)
    : NodeStyleEditor(style, asDialog, makeControls(style), parent) {}

// The base is initialised before the members, so `controls` may still be read for it and is moved
// only afterwards. In the body the parameter is empty, and controls_ has to be used.
NodeStyleEditor::NodeStyleEditor(const NodeStyle& style, bool asDialog, std::unique_ptr<Controls> controls,
                                 QWidget* parent)
    : AppDialog(editorOptions(controls->scroll, asDialog), parent),
      controls_(std::move(controls)),
      working_(style),
      asDialog_(asDialog) {
  setObjectName(QStringLiteral("node_style_editor"));
  const Controls& body = *controls_;
  for (const auto& [shape, button] : body.shapes) {
    connect(button, &QToolButton::clicked, this, [this, shape] {
      NodeStyleChanges changes;
      changes.shape = shape;
      setWorking(working_.copyWith(changes));
    });
  }
  for (const auto& [role, row] : body.colors) {
    connect(row, &ColorRow::colorChanged, this,
            [this, role](const std::optional<QString>& color) { setWorking(withStyleColor(working_, role, color)); });
  }
  connect(body.bold, &QToolButton::clicked, this, [this] {
    NodeStyleChanges changes;
    // Turned over from the working style and not read from the button, so the style stays the one
    // source of the state.
    changes.bold = !working_.bold;
    setWorking(working_.copyWith(changes));
  });
  connect(body.italic, &QToolButton::clicked, this, [this] {
    NodeStyleChanges changes;
    changes.italic = !working_.italic;
    setWorking(working_.copyWith(changes));
  });
  connect(body.fontSize, &QComboBox::activated, this, [this, combo = body.fontSize](int index) {
    NodeStyleChanges changes;
    changes.fontSize = combo->itemData(index).toDouble();
    setWorking(working_.copyWith(changes));
  });
  connect(body.dash, &QComboBox::activated, this, [this, combo = body.dash](int index) {
    NodeStyleChanges changes;
    changes.borderDash = DashPattern(combo->itemData(index).toInt());
    setWorking(working_.copyWith(changes));
  });
  connect(body.width, &QComboBox::activated, this, [this, combo = body.width](int index) {
    NodeStyleChanges changes;
    changes.borderWidth = combo->itemData(index).toDouble();
    setWorking(working_.copyWith(changes));
  });
  connect(findChild<QPushButton*>(QStringLiteral("node_style_cancel")), &QPushButton::clicked, this, &QDialog::reject);
  connect(findChild<QPushButton*>(QStringLiteral("node_style_apply")), &QPushButton::clicked, this, [this] {
    // Stored before accept(), so that it is in place when the dialog reports its end. Cancel skips
    // this and leaves applied_ empty.
    applied_ = working_;
    accept();
  });
  showWorking();

  QWidget* window = parent ? parent->window() : nullptr;
  if (asDialog) {
    setMaximumWidth(480);
    if (window) {
      const int most = int(computeDialogHeight(window->size()));
      setMaximumHeight(most);
      // As tall as the body wants, so that it scrolls only when the window is too low for it.
      const int chrome = sizeHint().height() - controls_->scroll->sizeHint().height();
      QLayout* body = controls_->scroll->widget()->layout();
      const int bodyWidth = 480 - 48;
      const int bodyHeight =
          body->hasHeightForWidth() ? body->totalHeightForWidth(bodyWidth) : body->sizeHint().height();
      resize(480, std::min(most, chrome + bodyHeight));
    }
  } else {
    // The cast is unchecked and relies on the base dialog using a vertical box layout; index 0
    // puts the handle above everything else.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, new SheetDragHandle(this));
    new SheetContentDrag(this, controls_->scroll);
    placeAsBottomSheet(this, window, 0.62);
  }
}

// Defined here because the header only declares Controls, and the unique_ptr needs the complete
// type to delete it.
NodeStyleEditor::~NodeStyleEditor() = default;

// After construction the working style changes only through here, so the controls are refreshed
// with every change.
void NodeStyleEditor::setWorking(NodeStyle style) {
  working_ = std::move(style);
  showWorking();
}

// Cannot loop back into setWorking(): setChecked() does not emit clicked, and setting an index
// does not emit activated.
void NodeStyleEditor::showWorking() {
  // Exactly the matching chip is checked, which also checks the current shape again after a click
  // on it has switched it off.
  for (const auto& [shape, button] : controls_->shapes) button->setChecked(shape == working_.shape);
  controls_->bold->setChecked(working_.bold);
  controls_->italic->setChecked(working_.italic);
  // Only the drop-down gets the value made for showing. The working style keeps its own size until
  // the user picks another, and the same goes for the border width.
  selectData(controls_->fontSize, shownFontSize(working_));
  selectData(controls_->dash, int(working_.borderDash));
  selectData(controls_->width, shownBorderWidth(working_));
}

// The lambda returns by value, so the style handed back is a copy and does not refer into the
// editor.
QCoro::Task<std::optional<NodeStyle>> editNodeStyle(QWidget* parent, NodeStyle style, bool asDialog) {
  return closedDialogResult<std::optional<NodeStyle>>(
      new NodeStyleEditor(style, asDialog, parent), [](const NodeStyleEditor& editor) { return editor.applied(); },
      std::nullopt);
}

} // namespace corvane
