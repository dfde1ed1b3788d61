/*
 * Builds the dialog that explains a node's analysis marks and reports which action the user
 * picked. The request is turned into a column of mark rows and a list of buttons paired with
 * actions, and both go into the options the base dialog is constructed from. The view then
 * connects those same buttons, so a click stores its action before the dialog closes.
 * showAnalysisMarksDialog waits for the closing and hands that stored action to its caller.
 */
#include "analysis/runs/menu/ui/analysis_marks_dialog.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"
#include "view/paint/node_pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kDialogWidth = 440;
constexpr int kSignSize = 24;

// Stale marks are muted by mixing text and background colour half and half, incomplete ones take
// the error colour, and truncated ones the ordinary text colour.
QColor signColor(AnalysisMarkKind kind, const QPalette& palette) {
  switch (kind) {
    case AnalysisMarkKind::stale: return mixColors(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.5);
    case AnalysisMarkKind::incomplete: return errorColor(palette);
    case AnalysisMarkKind::truncated: return palette.color(QPalette::WindowText);
  }
  return palette.color(QPalette::WindowText);
}

// The row has no parent when returned; adding it to the column in marksBody gives it one. Its
// object name ends in the mark's attribute key, which tells the rows of one dialog apart.
QWidget* markRow(const AnalysisMark& mark, const QPalette& palette) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("analysis-mark-") + mark.attributeKey);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  auto* sign = new QLabel;
  // The rectangle runs from 2 to 22 on both axes, which keeps a margin of 2 inside a 24 by 24
  // sign. The colour is read from the painter's pen while drawing, so the picture follows whatever
  // pen it is given.
  const QIcon icon = lineIcon([kind = mark.kind](QPainter& p) { paintMarkPicture(p, kind, QRectF(2, 2, 20, 20), p.pen().color()); },
                              palette, signColor(mark.kind, palette));
  sign->setPixmap(icon.pixmap(kSignSize, kSignSize));
  sign->setFixedSize(kSignSize, kSignSize);
  // Top alignment keeps the sign beside the title when the detail wraps over several lines.
  line->addWidget(sign, 0, Qt::AlignTop);
  auto* words = new QVBoxLayout;
  words->setSpacing(2);
  QLabel* title = plainLabel(mark.title);
  title->setObjectName(QStringLiteral("analysis-mark-title"));
  title->setWordWrap(true);
  setHeadingFont(title, 1.0);
  QLabel* detail = plainLabel(mark.detail);
  detail->setObjectName(QStringLiteral("analysis-mark-detail"));
  detail->setWordWrap(true);
  words->addWidget(title);
  words->addWidget(detail);
  // The stretch of 1 gives the words all the spare width, as the sign's size is fixed.
  line->addLayout(words, 1);
  return row;
}

QWidget* marksBody(const QList<AnalysisMark>& marks, const QPalette& palette) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  for (const AnalysisMark& mark : marks) column->addWidget(markRow(mark, palette));
  return body;
}

bool hasKind(const QList<AnalysisMark>& marks, AnalysisMarkKind kind) {
  return std::any_of(marks.begin(), marks.end(), [kind](const AnalysisMark& mark) { return mark.kind == kind; });
}

// False for an empty list as well as for one holding stale marks alone, so neither offers to
// extend from code.
bool hasOtherThanStale(const QList<AnalysisMark>& marks) {
  return std::any_of(marks.begin(), marks.end(), [](const AnalysisMark& mark) { return mark.kind != AnalysisMarkKind::stale; });
}

// The buttons in their order, each with the action it closes the dialog with.
QList<QPair<QPushButton*, AnalysisMarkAction>> markButtons(const AnalysisMarksRequest& request, const QPalette& palette) {
  // A lone stale mark gives "Delete node" and a filled "Clear mark". A stale and a truncated mark,
  // with extending ready, give "Delete node", an outlined "Clear marks" and a filled "Extend from
  // code".
  QList<QPair<QPushButton*, AnalysisMarkAction>> buttons;
  if (hasKind(request.marks, AnalysisMarkKind::stale)) {
    QPushButton* remove = textButton(QStringLiteral("Delete node"), QStringLiteral("analysis-marks-delete"));
    // Starts from the button's own palette so that only the text colour changes and its other
    // roles stay as they were.
    QPalette red = remove->palette();
    red.setColor(QPalette::ButtonText, errorColor(palette));
    remove->setPalette(red);
    buttons.append({remove, AnalysisMarkAction::deleteNode});
  }
  const QString clearText = request.marks.size() == 1 ? QStringLiteral("Clear mark") : QStringLiteral("Clear marks");
  const QString clearKey = QStringLiteral("analysis-marks-clear");
  // Just one button is filled in either branch: extending when it is offered, otherwise clearing.
  // The clear button keeps the same key in both.
  if (request.extendFromCodeReady && hasOtherThanStale(request.marks)) {
    buttons.append({outlinedButton(clearText, clearKey), AnalysisMarkAction::clear});
    buttons.append({filledButton(QStringLiteral("Extend from code"), QStringLiteral("analysis-marks-extend")),
                    AnalysisMarkAction::extendFromCode});
  } else {
    buttons.append({filledButton(clearText, clearKey), AnalysisMarkAction::clear});
  }
  return buttons;
}

AppDialog::Options dialogOptions(const AnalysisMarksRequest& request, const QPalette& palette,
                                 const QList<QPair<QPushButton*, AnalysisMarkAction>>& buttons) {
  AppDialog::Options options;
  options.title = analysisMarksTitle(request.title);
  options.content = marksBody(request.marks, palette);
  for (const auto& [button, action] : buttons) options.actions.append(button);
  return options;
}

} // namespace

// Text of spaces alone counts as empty and gets the general title, while "  Parser " becomes
// "Parser".
QString analysisMarksTitle(const QString& nodeText) {
  const QString title = nodeText.trimmed();
  return title.isEmpty() ? QStringLiteral("Marked by the analysis") : title;
}

// The base class needs the buttons in its options, and the constructor body needs the same
// pointers to connect them. Delegating creates the list once, before the base is built, and passes
// it to both.
AnalysisMarksDialogView::AnalysisMarksDialogView(const AnalysisMarksRequest& request, QWidget* parent)
    : AnalysisMarksDialogView(request, markButtons(request, parent ? parent->palette() : QPalette()), parent) {}

AnalysisMarksDialogView::AnalysisMarksDialogView(const AnalysisMarksRequest& request, const MarkButtons& buttons, QWidget* parent)
    : AppDialog(dialogOptions(request, parent ? parent->palette() : QPalette(), buttons), parent) {
  setObjectName(QStringLiteral("analysis-marks-dialog"));
  for (const auto& [button, action] : buttons) {
    // The choice is stored before accept(), because code that reacts to the closing reads it
    // through chosen(). Closing in another way leaves it unset.
    connect(button, &QPushButton::clicked, this, [this, action = action] {
      chosen_ = action;
      accept();
    });
  }
  const int width = parent ? dialogWidthIn(parent->window()->size(), kDialogWidth) : kDialogWidth;
  // Wrapped labels need more height the narrower they are, so the height is asked for at the
  // chosen width where the layout supports that.
  resize(width, hasHeightForWidth() ? heightForWidth(width) : sizeHint().height());
}

// The request is taken by value so that it belongs to the coroutine and outlasts the caller's
// statement.
QCoro::Task<std::optional<AnalysisMarkAction>> showAnalysisMarksDialog(QWidget* parent, AnalysisMarksRequest request) {
  auto* dialog = new AnalysisMarksDialogView(request, parent);
  QCoro::Task<std::optional<AnalysisMarkAction>> closing = closedDialogResult<std::optional<AnalysisMarkAction>>(
      dialog, [](const AnalysisMarksDialogView& shown) { return shown.chosen(); }, std::nullopt);
  co_return co_await closing;
}

} // namespace corvane
