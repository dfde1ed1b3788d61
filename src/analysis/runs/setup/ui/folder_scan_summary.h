#pragma once

#include "analysis/engine/folder/folder_scan.h"
#include "analysis/runs/setup/ui/setup_card.h"

#include <QStringList>

#include <variant>

class QToolButton;

namespace corvane {

class ToneLabel;

// The card that says what a first read of the chosen folder found: "Reading the folder…" while
// the read runs, the refusal's sentence, or the headline, the totals, the note of a count cut
// short and, behind an expander, why entries were skipped. Whether the skip list is open is the
// card's own; everything else is given.
class FolderScanSummary : public SetupCard {
  Q_OBJECT
 public:
  struct Reading {};
  // Reading, the refusal's reason code, or what the read found.
  using Shown = std::variant<Reading, FolderScanRefused, FolderScanData>;

  explicit FolderScanSummary(QWidget* parent = nullptr);

  void setShown(const Shown& shown);
  bool expanded() const { return expanded_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void toggle();
  void showExpander();
  void showChevron();

  QWidget* reading_ = nullptr;
  ToneLabel* refused_ = nullptr;
  QWidget* found_ = nullptr;
  ToneLabel* headline_ = nullptr;
  ToneLabel* totals_ = nullptr;
  ToneLabel* truncated_ = nullptr;
  QToolButton* expander_ = nullptr;
  QWidget* skipList_ = nullptr;
  QStringList skipLines_;
  bool expanded_ = false;
};

} // namespace corvane
