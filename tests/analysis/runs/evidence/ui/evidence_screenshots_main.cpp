// Writes screenshots of the evidence section, light and dark, into the folder given as the first
// argument, for looking at by eye; not a test.
#include "analysis/runs/evidence/ui/evidence_file_row.h"
#include "analysis/runs/evidence/ui/node_evidence_section.h"
#include "app/ui/theme.h"
#include "screenshots_main.h"
#include "support/recording_clipboard.h"
#include "support/recording_file_opener.h"
#include "view/canvas/analysis_marks.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Builds a node whose evidence attribute holds the paths as a compact JSON array in text form.
MapNode citing(const QStringList& paths) {
  MapNode node;
  node.id = QStringLiteral("n");
  node.attributes = {{analysis_attribute::evidence,
                      QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact))}};
  return node;
}

// Handling an event can post further ones, for layout or painting, so one pass may leave the page
// half updated. Ten passes are a fixed allowance, not a wait until the queue is empty.
void settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

void shootAll(const QString& folder, bool dark) {
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  QTemporaryDir project;
  const QString root = QFileInfo(project.path()).canonicalFilePath();
  for (const char* name : {"README.md", "src/app.py", "cmd/main.go"}) {
    const QString path = root + u'/' + QString::fromLatin1(name);
    QDir().mkpath(QFileInfo(path).path());
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(path).open(QIODevice::WriteOnly);
  }
  // Declared before the page, so that they outlive the sections that use them.
  test::RecordingFileOpener opener;
  test::RecordingClipboard clipboard;
  const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");

  QWidget page;
  page.setAutoFillBackground(true);
  auto* column = new QVBoxLayout(&page);
  auto* known = new NodeEvidenceSection({opener, clipboard}, &page);
  // Three paths have files, one leads out of the root and two name files that do not exist; the
  // last is long enough to strain the width of the page.
  known->setNode(citing({QStringLiteral("README.md"), QStringLiteral("src/app.py"), QStringLiteral("cmd/main.go"),
                         QStringLiteral("../outside/secret.txt"), QStringLiteral("docs/removed.md"),
                         QStringLiteral("services/payments/internal/adapters/storage/postgres/migrations/"
                                        "2024_11_03_add_ledger_tables.go")}),
                 root);
  column->addWidget(known);
  column->addStretch();
  page.resize(420, 300);
  page.show();
  settle();
  // Row numbers follow the paths above: 4 is docs/removed.md, which is missing, and 2 is
  // cmd/main.go, which fails because the opener is told to. Reordering the paths changes what the
  // picture shows.
  known->rows().at(4)->openFile();
  opener.succeeds = false;
  known->rows().at(2)->openFile();
  settle();
  page.grab().save(QDir(folder).filePath(QStringLiteral("evidence-rows") + suffix));

  auto* unknown = new NodeEvidenceSection({opener, clipboard}, &page);
  unknown->setNode(citing({QStringLiteral("README.md"), QStringLiteral("src/app.py"), QStringLiteral("C:x")}),
                   root + QStringLiteral("-moved"));
  known->hide();
  // Index 0 keeps the new section above the stretch, which was added to the end of the column
  // earlier.
  column->insertWidget(0, unknown);
  settle();
  page.grab().save(QDir(folder).filePath(QStringLiteral("evidence-folder-unknown") + suffix));
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
