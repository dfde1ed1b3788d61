/*
 * Lets the user pick a key file and shows the choice in a small form. A click on the pick button
 * runs pick(), which awaits pickKeyFile() and passes the file or an error sentence to the owner's
 * callbacks. The form does not display the result by itself: the owner stores it and calls
 * setState(), which updates the widgets.
 */
#include "storage/store/ui/passphrase_form.h"

#include "app/frame/plain_text.h"
#include "app/log/app_error.h"
#include "app/log/errors.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "platform/file_picker.h"
#include "storage/store/ui/screen_parts.h"

#include <QFile>
#include <QPointer>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane {

QString keyFileDisplayName(const QString& path) {
  // lastIndexOf gives -1 when a separator is absent, so a bare name is returned whole. For
  // "C:\keys\a.key" the last separator is at 7, and the name starts at 8: "a.key".
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(cut + 1);
}

namespace {

QCoro::Task<std::optional<ChosenKeyFile>> readPickedKeyFile(FilePicker& picker) {
  QCoro::Task<QStringList> choosing = picker.openFiles(QStringLiteral("Select key file"), {}, QString(), false);
  const QStringList chosen = co_await choosing;
  // An empty list means no file was chosen, which is not an error.
  if (chosen.isEmpty()) co_return std::nullopt;
  QFile file(chosen.first());
  if (!file.open(QIODevice::ReadOnly)) throw FileSystemException(ErrorKind::FileSystem, file.errorString());
  QByteArray bytes = file.readAll();
  // readAll() has no error result of its own: a failed read returns what it got so far. Without
  // this check a truncated key would be accepted. A file that is really empty passes, with empty
  // bytes.
  if (file.error() != QFileDevice::NoError) throw FileSystemException(ErrorKind::FileSystem, file.errorString());
  co_return ChosenKeyFile{keyFileDisplayName(chosen.first()), std::move(bytes)};
}

} // namespace

QCoro::Task<KeyFilePick> pickKeyFile(FilePicker& picker) {
  KeyFilePick pick;
  try {
    QCoro::Task<std::optional<ChosenKeyFile>> reading = readPickedKeyFile(picker);
    // Assigned only when reading succeeded, so file and error are not both set; a cancelled dialog
    // leaves both empty.
    pick.file = co_await reading;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    Log::error(QStringLiteral("[keyfile] the chosen key file could not be read"), {}, failure);
    pick.error = QStringLiteral("Could not read the selected key file: ") + errorText(failure);
  }
  co_return pick;
}

PassphraseForm::PassphraseForm(FilePicker* picker, QString label, bool required, Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      picker_(picker),
      required_(required),
      callbacks_(std::move(callbacks)),
      toggle_(new QCheckBox(label)),
      fileName_(plainLabel()),
      pickButton_(new QPushButton) {
  setObjectName(QStringLiteral("passphrase_form"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  toggle_->setObjectName(QStringLiteral("key_file_toggle"));
  // The box can be switched only if the key file is optional and the owner listens for the change.
  toggle_->setEnabled(!required_ && callbacks_.onToggle);
  fileName_->setObjectName(QStringLiteral("key_file_name"));
  fileName_->setContentsMargins(26, 0, 0, 0);
  fileName_->setForegroundRole(QPalette::PlaceholderText);
  pickButton_->setObjectName(QStringLiteral("key_file_pick"));
  pickButton_->setMinimumHeight(32);
  pickButton_->setIcon(GlyphIcon::icon(Glyph::key, palette().color(QPalette::ButtonText)));
  column->addWidget(toggle_);
  column->addWidget(fileName_);
  // Under the option's text, like the file name.
  auto* pickRow = new QHBoxLayout;
  pickRow->setContentsMargins(26, 0, 0, 0);
  pickRow->addWidget(pickButton_);
  pickRow->addStretch(1);
  column->addLayout(pickRow);
  connect(toggle_, &QCheckBox::toggled, this, [this](bool on) {
    if (callbacks_.onToggle) callbacks_.onToggle(on);
  });
  connect(pickButton_, &QPushButton::clicked, this, [this] {
    // Ignores clicks while the owner has marked the form busy.
    if (!busy_) fireAndForget(pick());
  });
  setState(required_, std::nullopt, false);
}

void PassphraseForm::setState(bool enabled, const std::optional<ChosenKeyFile>& selected, bool busy) {
  busy_ = busy;
  // A required key file stays checked whatever the owner passes for enabled.
  const bool checked = required_ || enabled;
  {
    // Blocks the toggled signal, so a state set by the owner is not reported back to it as a
    // user's choice.
    const QSignalBlocker blocker(toggle_);
    toggle_->setChecked(checked);
  }
  const QString name = selected ? selected->name : QStringLiteral("No file selected");
  // Cuts a name wider than 360 pixels in the middle, which keeps its start and its extension; the
  // tooltip holds it in full.
  fileName_->setText(fileName_->fontMetrics().elidedText(name, Qt::ElideMiddle, 360));
  fileName_->setToolTip(plainToolTip(selected ? selected->name : QString()));
  fileName_->setVisible(checked);
  pickButton_->setText(selected ? QStringLiteral("Change key file") : QStringLiteral("Select key file"));
  pickButton_->setVisible(checked);
  pickButton_->setEnabled(!busy);
}

QCoro::Task<> PassphraseForm::pick() {
  if (!picker_) co_return;
  QPointer<PassphraseForm> self(this);
  QCoro::Task<KeyFilePick> picking = pickKeyFile(*picker_);
  KeyFilePick pick = co_await picking;
  // The form may have been closed while the file dialog was open.
  if (!self) co_return;
  if (!pick.error.isEmpty() && callbacks_.onError) callbacks_.onError(pick.error);
  if (pick.file && callbacks_.onPicked) callbacks_.onPicked(std::move(*pick.file));
}

} // namespace corvane
