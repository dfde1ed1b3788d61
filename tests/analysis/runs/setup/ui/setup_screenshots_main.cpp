// Writes screenshots of the shared analysis set-up widgets, light and dark, into the folder given
// as the first argument, for looking at by eye; not a test.
#include "ai/providers/reach/endpoint_reach.h"
#include "analysis/runs/setup/ui/analysis_starting_card.h"
#include "analysis/runs/setup/ui/lens_option_row.h"
#include "analysis/runs/setup/ui/lens_picker_dialog.h"
#include "analysis/runs/setup/ui/send_code_consent_dialog.h"
#include "app/ui/theme.h"
#include "screenshots_main.h"
#include "support/wait_until.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

using namespace std::chrono_literals;

void settle() { test::settleFor(300ms); }

// Opens the dialog `open` makes over a window of `size` and saves it.
template <typename Open>
void shootDialog(const QString& path, QSize size, const QString& key, Open open, const char* click = nullptr) {
  // Declared first so that it is destroyed last, after the pending question held in `asking`,
  // whose dialog is its child.
  QWidget window;
  window.resize(size);
  window.show();
  // Returns while the dialog is still open. The result is held to the end of the function, but the
  // answer is not read.
  auto asking = open(&window);
  settle();
  // The dialog is looked up by object name among the window's children; if there is none, no
  // picture is written.
  if (auto* dialog = window.findChild<QDialog*>(key)) {
    if (click) {
      if (auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(click))) button->click();
      // Gives the dialog time to lay out what the click opened before it is grabbed.
      settle();
    }
    dialog->grab().save(path);
    // Answers the question by closing the dialog, so the waiting call can finish while its window
    // still exists.
    dialog->reject();
  }
  settle();
  // Objects given to deleteLater() are destroyed here and now, so none is left when the window
  // goes or the next dialog opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void shootAll(const QString& folder, bool dark) {
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  settle();
  const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
  const auto path = [&](const QString& name) { return QDir(folder).filePath(name + suffix); };

  for (const auto& [name, reach, label] :
       {std::tuple{"network", EndpointReach::privateNetwork, QStringLiteral("Ollama")},
        std::tuple{"internet", EndpointReach::publicInternet, QStringLiteral("LM Studio")}}) {
    for (const QSize& size : {QSize(800, 600), QSize(380, 520)}) {
      shootDialog(path(QStringLiteral("send-code-%1-%2").arg(QLatin1String(name)).arg(size.width())), size,
                  QStringLiteral("ca_endpoint_confirm"),
                  [reach, label](QWidget* over) { return askToSendCode(over, reach, label); });
    }
    // The details are pictured in the small window, where the opened text has the least room. The
    // last argument names the button that is clicked before the picture is taken.
    shootDialog(path(QStringLiteral("send-code-%1-380-details").arg(QLatin1String(name))), QSize(380, 520),
                QStringLiteral("ca_endpoint_confirm"),
                [reach, label](QWidget* over) { return askToSendCode(over, reach, label); },
                "endpoint-reach-details-toggle");
  }

  {
    QWidget area;
    area.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&area);
    // The stretch takes the height above the card and pushes it to the bottom edge.
    column->addStretch(1);
    column->addWidget(new AnalysisStartingCard([] {}), 0, Qt::AlignHCenter | Qt::AlignBottom);
    area.resize(720, 140);
    area.show();
    settle();
    area.grab().save(path(QStringLiteral("starting-card")));
  }

  {
    QWidget list;
    list.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&list);
    column->setSpacing(8);
    for (AnalysisLens lens : {AnalysisLens::architecture, AnalysisLens::features, AnalysisLens::datamodel, AnalysisLens::techstack})
      column->addWidget(new LensOptionRow(lens, lens == AnalysisLens::features, [] {}));
    // The height is worked out for 460 pixels, so all four rows fit, with features as the selected
    // one.
    list.resize(460, list.heightForWidth(460));
    list.show();
    settle();
    list.grab().save(path(QStringLiteral("lens-rows")));
  }

  shootDialog(path(QStringLiteral("lens-picker")), QSize(800, 600), QStringLiteral("ca_lens_picker"), [](QWidget* over) {
    // Offers three of the four lenses, leaving out architecture.
    return pickAnotherLens(over, {AnalysisLens::features, AnalysisLens::datamodel, AnalysisLens::techstack},
                           QStringLiteral("shop"));
  });
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
