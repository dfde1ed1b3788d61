#pragma once

#include <QCheckBox>
#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace corvane {

class DatabaseSession;
class FilePicker;
class MessageBarHost;
class ProgressCircle;

// The security settings of the open database: remember the key on this device, change the
// passphrase or key file, lock at once, and delete the plaintext copy that the first encryption
// kept. Confirmations and failures appear, one sentence each, in the host's message bar.
class EncryptionPanel : public QWidget {
  Q_OBJECT
 public:
  // `onLocked` lets the screen that hosts the panel close itself once the database is locked.
  EncryptionPanel(DatabaseSession& session, FilePicker* picker, MessageBarHost* messages,
                  std::function<void()> onLocked = {}, QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  // Reads the remembered key and the backup's presence again.
  QCoro::Task<> refresh();

 signals:
  void refreshed();

 private:
  QCoro::Task<> setRemember(bool on);
  QCoro::Task<> changePassphrase();
  QCoro::Task<> lockNow();
  QCoro::Task<> deleteBackup();
  // Runs an action; its failure becomes one sentence in the message bar.
  void act(std::function<QCoro::Task<>()> action, QString failurePrefix);
  void tell(const QString& message);

  DatabaseSession& session_;
  FilePicker* picker_;
  MessageBarHost* messages_;
  std::function<void()> onLocked_;
  bool loading_ = true;
  ProgressCircle* progress_;
  QWidget* body_;
  QCheckBox* remember_;
  QWidget* backupPart_;
};

} // namespace corvane
