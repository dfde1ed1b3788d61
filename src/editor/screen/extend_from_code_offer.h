#pragma once

#include "ai/providers/jobs/ai_job.h"
#include "model/map_document.h"
#include "model/map_node.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// How "Extend from code" is offered on one node: not at all, shown disabled with the notice of the job that
// holds the model, or ready to start.
struct ExtendFromCodeOffer {
  enum class Kind { hidden, busy, ready };

  Kind kind = Kind::hidden;
  QString notice;

  static ExtendFromCodeOffer hidden() { return {}; }
  static ExtendFromCodeOffer busy(QString notice) { return {Kind::busy, std::move(notice)}; }
  static ExtendFromCodeOffer ready() { return {Kind::ready, {}}; }

  bool operator==(const ExtendFromCodeOffer&) const = default;
};

// The codebase analysis registers here what the node menus need of it: the operation that opens its
// extend-from-code dialog, where a map's analysed project lies and whether the model is free for an analysis
// job. Until it does, every slot is empty and nothing offers "Extend from code".
class ExtendFromCodeRegistry {
 public:
  // Opens the dialog over `context` for `node` of the sheet `sheetId`; completes when it closes.
  using Opener = std::function<QCoro::Task<>(QWidget* context, const MapDocument& document, const MapNode& node,
                                             const QString& sheetId)>;
  using ProjectFolderLookup = std::function<std::optional<QString>(const QString& mapId)>;
  using BusyNotice = std::function<std::optional<AiJobBlocker>(AiActivityKind wanted, const QString& description)>;

  void setOpener(Opener opener) { opener_ = std::move(opener); }
  void setProjectFolderLookup(ProjectFolderLookup lookup) { projectFolder_ = std::move(lookup); }
  void setBusyNotice(BusyNotice notice) { busyNotice_ = std::move(notice); }

  const Opener& opener() const { return opener_; }
  std::optional<QString> analysisProjectFolder(const QString& mapId) const;
  std::optional<AiJobBlocker> modelBusyNotice(AiActivityKind wanted, const QString& description) const;

 private:
  Opener opener_;
  ProjectFolderLookup projectFolder_;
  BusyNotice busyNotice_;
};

// Computed afresh whenever a menu or the action bar is built: hidden without an opener, without an analysis
// key on the node or without a known project folder for the map; otherwise busy while another job holds the
// model, else ready.
ExtendFromCodeOffer extendFromCodeOffer(const ExtendFromCodeRegistry& registry, const QString& mapId,
                                        const MapNode& node);

} // namespace corvane
