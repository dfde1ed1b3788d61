// Writes screenshots of the open dialog (with and without its key file) and of the merge review
// (a plan to apply and a refused plan), light, into the folder given as the first argument, for
// looking at by eye; not a test.
#include "app/ui/theme.h"
#include "sharing/ui/merge_review_dialog.h"
#include "sharing/ui/open_share_dialog.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QToolButton>

namespace corvane {
namespace {

// Events are processed between show and grab so that layout and pending updates have run before
// the picture is taken. The name is given without its extension, and the folder has to exist
// already.
void save(QDialog& dialog, const QString& folder, const QString& name) {
  dialog.adjustSize();
  dialog.show();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  dialog.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Holds every kind of change the review can list: eight adds, of which seven are nodes, two
// updates and one deletion. The kept and conflict counts are plain numbers set beside the lists,
// not derived from them.
MergePlan reviewedPlan() {
  MergePlan plan;
  for (int i = 0; i < 7; ++i)
    plan.adds.push_back({"nodes", QStringLiteral("5f1c-%1").arg(i), ShareRow::object(), std::nullopt, false});
  plan.adds.push_back({"node_chat_messages", QStringLiteral("chat-1"), ShareRow::object(), std::nullopt, false});
  plan.updates.push_back({"nodes", QStringLiteral("9a2e-root"), ShareRow::object(), ShareRow::object(), false});
  plan.updates.push_back({"sheets", QStringLiteral("sheet-1"), ShareRow::object(), ShareRow::object(), false});
  plan.deletes.push_back({"edges", QStringLiteral("edge-3"), QStringLiteral("local"), ShareRow::object(), std::nullopt});
  plan.keeps = 2;
  plan.conflicts = 1;
  plan.warnings << QStringLiteral("2 links pointed outside the file and were removed.");
  return plan;
}

void shoot(const QString& folder) {
  // Set before any dialog is built, so all the pictures are drawn with the same light colours.
  QApplication::setPalette(lightPalette());
  ShareHeader header;
  OpenShareDialog plain(header, QString(), nullptr);
  save(plain, folder, QStringLiteral("open_share_dialog"));
  // The header is changed only after the first dialog has been saved, so that picture cannot pick
  // up the key file.
  header.usesKeyFile = true;
  header.scopeKind = QStringLiteral("subtree");
  OpenShareDialog keyed(header, QStringLiteral("That password or key file did not open this file, or the file is damaged."), nullptr);
  save(keyed, folder, QStringLiteral("open_share_dialog_key_file"));

  MergeReviewDialog review(reviewedPlan(), QStringLiteral("Trip to Lisbon"), {QStringLiteral("One node had no parent and went under its sheet's root.")});
  // The details are opened before the picture is taken. If no such button is found, the review is
  // saved as it stands.
  if (auto* toggle = review.findChild<QToolButton*>(QStringLiteral("share_sync_details_toggle"))) toggle->setChecked(true);
  save(review, folder, QStringLiteral("merge_review"));
  // Starts from the same plan, so the refused picture can be compared with the one before it.
  MergePlan refused = reviewedPlan();
  refused.refusal = RefusalReason::senderForgotDeletions;
  MergeReviewDialog refusal(refused, QStringLiteral("Trip to Lisbon"), {});
  save(refusal, folder, QStringLiteral("merge_review_refused"));
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Without an argument the pictures go to the current directory. mkpath creates missing parent
  // folders and accepts a folder that is already there.
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  corvane::shoot(folder);
  return 0;
}
