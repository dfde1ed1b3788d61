#pragma once

#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace corvane {

// The tinted, rounded box that warns that an export is written as plain text.
class PlainTextWarning : public QWidget {
  Q_OBJECT
 public:
  PlainTextWarning(const QString& title, const QString& body, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

// One sheet to choose for the export: a radio mark, filled when selected, and the sheet title.
class SheetChoiceRow : public QRadioButton {
  Q_OBJECT
 public:
  SheetChoiceRow(const QString& sheetId, const QString& title, bool selected, std::function<void()> onTap,
                 QWidget* parent = nullptr);
};

// A check box with its box leading and a wrapping label; `changed` gets the new state.
QCheckBox* acknowledgementBox(const QString& text, const QString& objectName, std::function<void(bool)> changed);

// A wrapping plain-text line, in the error colour when asked.
QLabel* plainLine(const QString& text, const QString& objectName = {}, bool error = false);

// The body of an export dialog: the plain-text warning and the line under it, in a column that
// the dialog goes on filling.
QWidget* exportDialogBody(const QString& warningTitle, const QString& warningBody, const QString& line);

// The open padlock of the export dialogs' titles.
QWidget* openPadlockIcon();

} // namespace corvane
