#pragma once

#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

class FilePicker;

// A key file the user chose: the name shown (the last part of its path) and its whole content,
// handed unchanged to the key derivation.
struct ChosenKeyFile {
  QString name;
  QByteArray bytes;
};

// The last part of a path, split at "/" and "\".
QString keyFileDisplayName(const QString& path);

// Reads a key file the user picks through the platform's open-file dialog. Nothing when the
// user cancels; the read's failure reaches the caller.
QCoro::Task<std::optional<ChosenKeyFile>> pickKeyFile(FilePicker& picker);

// The key-file control: an option check box, the chosen file's name and the pick button. It
// holds no choice of its own: its owner keeps the option and the file and sets them here.
class PassphraseForm : public QWidget {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void(bool)> onToggle;  // absent: the option cannot be switched
    std::function<void(ChosenKeyFile)> onPicked;
    std::function<void(QString)> onError;
  };
  PassphraseForm(FilePicker* picker, QString label, bool required, Callbacks callbacks, QWidget* parent = nullptr);

  void setState(bool enabled, const std::optional<ChosenKeyFile>& selected, bool busy);

 private:
  QCoro::Task<> pick();

  FilePicker* picker_;
  bool required_;
  Callbacks callbacks_;
  bool busy_ = false;
  QCheckBox* toggle_;
  QLabel* fileName_;
  QPushButton* pickButton_;
};

} // namespace corvane
