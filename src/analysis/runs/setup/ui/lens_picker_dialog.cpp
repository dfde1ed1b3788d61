/*
 * Offers a set of lenses as tiles in a dialog and hands the tapped one back through a coroutine. A
 * tap stores its lens in picked_ and accepts; cancelling leaves picked_ empty, and that emptiness
 * is how the caller learns that nothing was chosen. pickAnotherLens creates the dialog and awaits
 * its closing, reading the answer through picked().
 */
#include "analysis/runs/setup/ui/lens_picker_dialog.h"

#include "analysis/runs/setup/ui/lens_tile.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/plain_text.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>


namespace corvane {

namespace {

constexpr int kDialogWidth = 480;

// Sorts by enum value, so the order of the enumerators decides the order of the rows. Sorting has
// to come first because std::unique drops only neighbouring duplicates: values 3, 1, 1 become 1,
// 1, 3 and then 1, 3. The list is a copy, so the caller's stays as it was.
QList<AnalysisLens> inLensOrder(QList<AnalysisLens> lenses) {
  std::sort(lenses.begin(), lenses.end());
  lenses.erase(std::unique(lenses.begin(), lenses.end()), lenses.end());
  return lenses;
}

AppDialog::Options pickerOptions(QWidget* body, QPushButton* cancel) {
  AppDialog::Options options;
  options.title = QStringLiteral("Analyse another lens");
  options.content = body;
  options.actions = {cancel};
  return options;
}

} // namespace

QString LensPickerDialog::rowKey(AnalysisLens lens) { return QStringLiteral("ca_pick_lens_") + enumName(lens); }

// Delegates so that the cancel button exists before the base class is built: the options need it,
// and the constructor body needs the same pointer to connect it.
LensPickerDialog::LensPickerDialog(QList<AnalysisLens> lenses, const QString& folderName, QWidget* parent)
    : LensPickerDialog(std::move(lenses), folderName, new QPushButton(QStringLiteral("Cancel")), parent) {}

LensPickerDialog::LensPickerDialog(QList<AnalysisLens> lenses, const QString& folderName, QPushButton* cancel, QWidget* parent)
    : AppDialog(pickerOptions(new QWidget, cancel), parent) {
  setObjectName(QStringLiteral("ca_lens_picker"));
  // The body was handed to the base class empty and is filled here.
  auto* column = new QVBoxLayout(content());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  QLabel* intro = plainLabel(QStringLiteral("Adds a sheet to this map with ") + folderName +
                             QStringLiteral(" read again under the lens you choose. The sheets already here are not touched."));
  intro->setObjectName(QStringLiteral("ca_lens_picker_text"));
  intro->setWordWrap(true);
  column->addWidget(intro);
  column->addSpacing(8);
  for (AnalysisLens lens : inLensOrder(std::move(lenses))) {
    auto* row = new LensTile(lens, false);
    row->setObjectName(rowKey(lens));
    connect(row, &QAbstractButton::clicked, this, [this, lens] {
      // The lens must be stored before accept(), which ends the dialog and with it the wait for
      // the answer.
      picked_ = lens;
      accept();
    });
    column->addWidget(row);
  }
  cancel->setObjectName(QStringLiteral("ca_lens_picker_cancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  const int width = parent ? dialogWidthIn(parent->window()->size(), kDialogWidth) : kDialogWidth;
  // The intro and the tiles wrap their text, so the height is asked for at the final width where
  // the layout can tell it.
  resize(width, hasHeightForWidth() ? heightForWidth(width) : sizeHint().height());
}

QCoro::Task<std::optional<AnalysisLens>> pickAnotherLens(QWidget* parent, QList<AnalysisLens> lenses, QString folderName) {
  // Leaves before any dialog is created.
  if (lenses.isEmpty()) co_return std::nullopt;
  auto* dialog = new LensPickerDialog(std::move(lenses), folderName, parent);
  QCoro::Task<std::optional<AnalysisLens>> closing = closedDialogResult<std::optional<AnalysisLens>>(
      dialog, [](const LensPickerDialog& shown) { return shown.picked(); }, std::nullopt);
  co_return co_await closing;
}

} // namespace corvane
