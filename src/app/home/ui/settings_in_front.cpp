#include "app/home/ui/settings_in_front.h"

#include "app/frame/dialog_closed.h"
#include "app/log/fire_and_forget.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The application window under every dialog that `widget` stands in.
QWidget* applicationWindow(QWidget* widget) {
  QWidget* window = widget->window();
  while (window->parentWidget()) window = window->parentWidget()->window();
  return window;
}

} // namespace

QCoro::Task<> openSettingsInFront(QWidget* over, SettingsServicesFactory factory, std::optional<SettingsTab> tab,
                                  bool testOnOpen) {
  if (!over) co_return;
  // A child of the dialog in front, so that it stands above it whatever the window system does
  // with two windows over the same application window.
  QPointer<QDialog> holder = new QDialog(over->window());
  holder->setObjectName(QStringLiteral("settings_in_front"));
  holder->setWindowTitle(settingsTabLabel(tab.value_or(SettingsTab::ai)));
  holder->setModal(true);
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  SettingsScreenServices services = factory(holder);
  services.close = [holder] {
    if (holder) holder->close();
  };
  QPointer<QWidget> reopenOver(over);
  services.reopenToTestConnection = [reopenOver, factory] {
    if (reopenOver) fireAndForget(openSettingsInFront(reopenOver, factory, SettingsTab::ai, true));
  };
  layout->addWidget(new SettingsScreen(std::move(services), tab, nullptr, testOnOpen));
  const QWidget* window = applicationWindow(over);
  holder->setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
  QDialog* shown = holder;
  co_await dialogClosed(shown);
  if (holder) holder->deleteLater();
}

} // namespace corvane
