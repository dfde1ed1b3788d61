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

// What picking a key file gave: the file, nothing (cancelled), or the sentence that says why it
// could not be read.
struct KeyFilePick {
  std::optional<ChosenKeyFile> file;
  QString error;
};
// Reads a key file the user picks through the platform's open-file dialog (any type of file).
// A failure to read is logged and explained; never throws.
QCoro::Task<KeyFilePick> pickKeyFile(FilePicker& picker);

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
