// Writes screenshots of the AI activity views, light and dark, at 380 and 600 px: the waiting row
// running, nudged and retrying, the error box with its details shut and open, and the reasoning
// section shut and open, into the folder given as the first argument; for looking at by eye, not
// a test.
#include "ai/map/activity/ui/ai_error_box.h"
#include "ai/map/activity/ui/ai_waiting_row.h"
#include "ai/map/activity/ui/reasoning_view.h"
#include "app/frame/plain_text.h"
#include "app/ui/theme.h"
#include "screenshots_main.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace corvane {
namespace {

// A fixed moment keeps the elapsed times the same from one run to the next.
const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());

// Builds a row whose clock stands still at secondsIn after the start, so the picture shows a
// chosen moment without waiting for it. A null diagnostics function gives a row without that
// button.
AiWaitingRow* row(int secondsIn, std::optional<int> attempt, bool diagnostics) {
  return new AiWaitingRow({.status = QStringLiteral("Generating reply from LLM\u2026"),
                           .stop = [] {},
                           .attempt = attempt,
                           .attempts = 3,
                           .diagnostics = diagnostics ? std::function<void()>([] {}) : nullptr,
                           .start = start,
                           .clock = [secondsIn] { return start.addSecs(secondsIn); }});
}

QLabel* caption(const QString& text) {
  QLabel* label = plainLabel(text);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

void shoot(const QString& folder, int width, bool dark) {
  // Set before the widgets are made, so they are built with the colours of this theme from the
  // outset.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  QWidget page;
  page.setAutoFillBackground(true);
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  column->addWidget(caption(QStringLiteral("Running")));
  column->addWidget(row(4, 1, true));
  column->addWidget(caption(QStringLiteral("Nudged")));
  // Twelve seconds is past the ten after which the row says that nothing has come from the server.
  column->addWidget(row(12, std::nullopt, true));
  column->addWidget(caption(QStringLiteral("Retrying")));
  // The second attempt brings the retry note; 75 seconds also puts this row past the nudge.
  column->addWidget(row(75, 2, false));

  // The tags are there to show by eye that error text appears as written and is not rendered.
  const QString error = QStringLiteral("SocketException: Connection refused (errno = 111), address = 127.0.0.1, port = 11434\n"
                                       "<b>not bold</b> <img src=\"file:///etc/hostname\">\n");
  const AiErrorBox::Options failure{.errorText = error, .endpoint = QStringLiteral("http://127.0.0.1:11434"),
                                    .label = QStringLiteral("Ollama"), .detailsKey = QStringLiteral("show-details-button")};
  column->addWidget(caption(QStringLiteral("Error, details shut")));
  column->addWidget(new AiErrorBox(failure));
  column->addWidget(caption(QStringLiteral("Error, details open")));
  // Adds forty "at frame" lines, so the opened details are longer than their block and the picture
  // shows how it scrolls.
  auto* open = new AiErrorBox({failure.errorText + QString(40, u'\n').replace(u'\n', QStringLiteral("at frame\n")), failure.endpoint,
                               failure.label, failure.detailsKey});
  column->addWidget(open);

  const QString reasoning = QStringLiteral("The user asks about wave interference. The map has a node on optics, so the "
                                           "answer should tie the two slits to it <and> keep the formula simple.\n\n"
                                           "Check the sources first.");
  column->addWidget(caption(QStringLiteral("Reasoning, shut")));
  column->addWidget(new ReasoningView(reasoning, false));
  column->addWidget(caption(QStringLiteral("Reasoning, open")));
  column->addWidget(new ReasoningView(reasoning, true));
  // Takes up spare height, so the widgets above keep their own.
  column->addStretch(1);

  page.resize(width, 400);
  page.show();
  // Searched from this box and not from the page, because the shut box has a button with the same
  // key.
  open->findChild<QPushButton*>(QStringLiteral("show-details-button"))->click();
  // Opening the details changes the layout. The pending events have to run before sizeHint gives
  // the full height, and again after the resize, or the grab would catch a page that is not yet
  // laid out.
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  page.resize(width, page.sizeHint().height());
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  page.grab().save(QDir(folder).filePath(QStringLiteral("activity_%1_%2.png").arg(width).arg(dark ? "dark" : "light")));
}

void shootAll(const QString& folder, bool dark) {
  // With margins of 16 on both sides the rows get 348 and 568 pixels, one on either side of the
  // 420 at which a waiting row changes from two lines to one.
  shoot(folder, 380, dark);
  shoot(folder, 600, dark);
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
