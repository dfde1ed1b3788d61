// Renders the screens a user meets before the database is open, in the light and the dark
// theme, as PNG files for looking at: screen_gallery <output folder>. Run it under a real X
// server (xvfb-run -a) so that fonts and styles render as on a desktop.
#include "app/ui/root_view.h"
#include "app/ui/theme.h"
#include "platform/color_scheme.h"
#include "app/frame/message_bar.h"
#include "storage/store/ui/database_move_screen.h"
#include "storage/store/ui/database_state_screens.h"
#include "storage/store/ui/encryption_panel.h"
#include "support/await_task.h"
#include "storage/store/ui/unlock_screen.h"
#include "support/memory_secure_storage.h"
#include "support/scripted_file_picker.h"
#include "support/store_app.h"
#include "support/test_environment.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace corvane;

namespace {

// Each picture gets its own window, so nothing carries over from the one before. The window must
// be shown and given time to settle before the grab, because layout and delayed parts of a screen
// need the event loop to run.
void shoot(const QString& path, QWidget* screen) {
  RootView root;
  root.resize(1000, 760);
  root.setScreen(screen);
  root.show();
  test::settleFor(std::chrono::milliseconds(300));
  root.grab().save(path);
}

} // namespace

int main(int argc, char** argv) {
  // Comes before QApplication and the stores, so that nothing looks up the user's folders before
  // they are redirected.
  test::isolateUserFolders();
  QApplication app(argc, argv);
  // Without an argument the pictures go to "screens" under the working directory.
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
  QDir().mkpath(out);
  QTemporaryDir root;
  test::MemorySecureStorage storage;
  // This session is never started. The screens built on it are shown by constructing them
  // directly, whatever state the session is in.
  test::StoreApp store(root.path(), storage);
  test::ScriptedFilePicker picker;
  DatabaseSession& session = store.session;
  const QString folder = QStringLiteral("/home/ada/Sync/Corvane data");

  // Factories instead of finished widgets, because each screen is built once per theme, after that
  // theme's palette is set.
  const std::pair<const char*, std::function<QWidget*()>> screens[] = {
      {"protect", [&] {
         auto* screen = new UnlockScreen(session, &picker, true, false);
         screen->findChild<QLineEdit*>(QStringLiteral("passphrase"))->setText(QStringLiteral("Correct horse 7"));
         return screen;
       }},
      {"unlock", [&] { return new UnlockScreen(session, &picker, false, false); }},
      {"unlock_key_file", [&] {
         auto* screen = new UnlockScreen(session, &picker, false, true);
         screen->findChild<QLineEdit*>(QStringLiteral("passphrase"))->setText(QStringLiteral("wrong"));
         // Submitting the wrong passphrase puts the screen in the state that follows an attempt.
         screen->submit();
         return screen;
       }},
      {"loading", [&] { return new DatabaseOpeningScreen(session, &picker); }},
      {"loading_slow", [&] { return new DatabaseOpeningScreen(session, &picker, std::chrono::milliseconds(1)); }},
      {"error", [&] {
         // The message and folder are handed in, so no real failure has to be produced.
         return new DatabaseErrorScreen(session, &picker,
                                        QStringLiteral("Opening the database timed out. The directory may be unavailable "
                                                       "or the database may be locked by another process."),
                                        folder);
       }},
      {"orphaned", [&] { return new CredentialsMissingScreen(session, &picker); }},
  };
  // The security panel and the move dialog need an open database (with its plaintext backup).
  QTemporaryDir openRoot;
  QDir().mkpath(openRoot.path() + QStringLiteral("/data"));
  // The plaintext file must be there before the session starts, and the session must be open
  // before it can be protected.
  test::writePlaintextDatabase(openRoot.path() + QStringLiteral("/data/corvane.db"), QStringLiteral("maps"));
  // A second store in its own folder, so that opening and protecting it leaves the first session
  // untouched.
  test::StoreApp open(openRoot.path(), storage);
  open.startAndSettle();
  test::awaitTask(open.session.protectWithPassphrase(QStringLiteral("gallery passphrase 1"), std::nullopt, false));

  // Each theme yields nine pictures: seven from the table, the encryption panel and the move
  // dialog.
  for (const auto& [theme, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
    // Set before make() runs below, so the widgets are created with the palette they are pictured
    // in. Both modes are explicit, so the light system scheme passed here has no effect.
    QApplication::setPalette(paletteFor(mode, ColorScheme::light));
    // With the default folder the first file is screens/protect_light.png.
    for (const auto& [name, make] : screens) shoot(QStringLiteral("%1/%2_%3.png").arg(out, QLatin1String(name), QLatin1String(theme)), make());
    shoot(QStringLiteral("%1/encryption_panel_%2.png").arg(out, QLatin1String(theme)),
          new EncryptionPanel(open.session, &picker, nullptr));
    // Shown and grabbed as a window of its own, so it does not pass through shoot().
    DatabaseMoveScreen move(open.session, QStringLiteral("/home/ada/Sync/Corvane"), open.session.dataDirectory());
    move.show();
    test::settleFor(std::chrono::milliseconds(300));
    move.grab().save(QStringLiteral("%1/move_confirm_%2.png").arg(out, QLatin1String(theme)));
  }
  return 0;
}
