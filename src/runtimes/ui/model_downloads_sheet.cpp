/*
 * Shows the models of one runtime in sections and keeps them in step with the download manager.
 * The sheet is first built from the registry alone; after it is first shown, refresh() asks for
 * the installed models and builds it again with that report. Later changes arrive in follow(),
 * which updates single rows while each model stays in its sections and otherwise falls back to
 * rebuild(). Rows, headers, their order and each model's sections are remembered between builds,
 * so widgets that stay are reused. Clicks in a row go through act() to the manager, whose change
 * signal then brings the result back.
 */
#include "runtimes/ui/model_downloads_sheet.h"

#include "ai/providers/provider_catalogue.h"
#include "app/frame/app_dialog.h"
#include "app/frame/bottom_sheet.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/line_icon.h"
#include "app/log/fire_and_forget.h"
#include "runtimes/byte_size_text.h"
#include "runtimes/model_catalogue.h"
#include "runtimes/ui/model_download_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::runtimes {

namespace {

// The largest share of the window's height the sheet may take. The drag handle, the content drag
// and the opening height all use it, so they agree on the limit.
constexpr double kHighest = 0.75;

// A model can stand in more than one section, so its id alone would not tell its rows apart.
// Section "s" and model "m" give "s/m".
QString rowKey(const QString& section, const QString& modelId) { return section + QLatin1Char('/') + modelId; }

// Drops the bool of a manager task, so it can be handed to fireAndForget like the tasks without a
// result.
QCoro::Task<> ignoreResult(QCoro::Task<bool> task) { co_await std::move(task); }

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

} // namespace

QCoro::Task<bool> confirmDiscard(QWidget* parent, ModelDownload download) {
  const QString runtimeName = providerPresetById(download.key.runtimeId).label;
  // No amount is named when nothing counts as downloaded yet; the shorter text is used then.
  const std::optional<QString> size = download.bytesDone ? formatByteSize(download.bytesDone) : std::nullopt;
  const QString body =
      size ? QStringLiteral("%1 of %2 has been downloaded. Deleting it frees the space, and downloading again starts from the beginning "
                            "rather than resuming.\n\nIf %3 is still fetching this model, stop it there first \u2014 it keeps the file open "
                            "while it writes.")
                 .arg(*size, download.displayName, runtimeName)
           : QStringLiteral("The partly downloaded file for %1 will be deleted. Downloading again starts from the beginning.").arg(download.displayName);
  auto* content = plainLabel(body, nullptr);
  content->setObjectName(QStringLiteral("discard-confirm-body"));
  QPushButton* keep = textButton(QStringLiteral("Keep it"), QStringLiteral("discard-confirm-cancel"));
  QPushButton* remove = filledButton(QStringLiteral("Delete"), QStringLiteral("discard-confirm-delete"),
                                     errorColor(parent ? parent->palette() : QPalette()));
  auto* dialog = new AppDialog({.title = QStringLiteral("Delete partial download?"), .content = content, .actions = {keep, remove}}, parent);
  dialog->setObjectName(QStringLiteral("discard-confirm-dialog"));
  QObject::connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
  // True only when the dialog ended through Delete; keeping the data or dismissing the dialog
  // gives false.
  co_return co_await closedDialogResult<bool>(dialog, [](QDialog& shown) { return shown.result() == QDialog::Accepted; }, false);
}

ModelDownloadsSheet::ModelDownloadsSheet(Services services, QString endpoint, QString runtimeId, QWidget* parent)
    : QDialog(parent),
      services_(std::move(services)),
      endpoint_(std::move(endpoint)),
      runtimeId_(std::move(runtimeId)),
      runtimeName_(providerPresetById(runtimeId_).label) {
  setObjectName(QStringLiteral("downloads-sheet"));
  // Asked once for this endpoint and kept; the rows rely on it not changing while the sheet lives.
  supportsDownloads_ = services_.drivers->driverFor(runtimeId_).supportsDownloads(endpoint_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 0, 20, 16);
  layout->addWidget(new SheetDragHandle(this, nullptr, kHighest));

  auto* header = new QHBoxLayout;
  icon_ = new QLabel(this);
  icon_->setPixmap(lineIcon(drawDownloadArrow, palette()).pixmap(24, 24));
  header->addWidget(icon_);
  auto* title = plainLabel(runtimeName_ + QStringLiteral(" downloads"), this);
  title->setObjectName(QStringLiteral("downloads-title"));
  setHeadingFont(title, 1.25);
  header->addWidget(title, 1);
  auto* close = new QPushButton(lineIcon(drawCross, palette()), QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("downloads-close-button"));
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  header->addWidget(close);
  layout->addLayout(header);

  unreachable_ = plainLabel(QStringLiteral("%1 is not responding at %2, so what it already has is unknown. Start it from Settings, then reopen this.")
                                .arg(runtimeName_, endpoint_),
                            this);
  unreachable_->setObjectName(QStringLiteral("downloads-unreachable-banner"));
  QPalette warning = unreachable_->palette();
  warning.setColor(QPalette::WindowText, errorColor(palette()));
  unreachable_->setPalette(warning);
  unreachable_->hide();
  layout->addWidget(unreachable_);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(scroll);
  list->setObjectName(QStringLiteral("downloads-list"));
  list_ = new QVBoxLayout(list);
  list_->setContentsMargins(0, 0, 0, 0);
  // The stretch stays the last item and pushes the rows to the top; rebuild() inserts everything
  // in front of it.
  list_->addStretch(1);
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);
  new SheetContentDrag(this, scroll, kHighest);

  empty_ = plainLabel(QStringLiteral("No models to show for %1.").arg(runtimeName_), this);
  empty_->setObjectName(QStringLiteral("downloads-empty"));
  empty_->hide();
  layout->addWidget(empty_);

  connect(services_.manager, &ModelDownloadManager::changed, this,
          [this](const DownloadRegistry&, const QList<DownloadKey>& touched) { follow(touched); });
  // There is no report yet, so this first list rests on the registry and on what is known of the
  // runtime's models without asking it.
  rebuild();
}

// Null when the model has no row in that section, also when it is shown in another one.
ModelDownloadRow* ModelDownloadsSheet::row(const QString& sectionKey, const QString& modelId) const {
  const auto found = rows_.find(rowKey(sectionKey, modelId));
  return found == rows_.end() ? nullptr : found->second;
}

void ModelDownloadsSheet::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The painted icon follows a switch between light and dark.
  if (event->type() == QEvent::PaletteChange && icon_) icon_->setPixmap(lineIcon(drawDownloadArrow, palette()).pixmap(24, 24));
}

void ModelDownloadsSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown again after being hidden; only the first time starts the query.
  if (refreshStarted_) return;
  refreshStarted_ = true;
  // After the first frame.
  QTimer::singleShot(0, this, [this] { fireAndForget(refresh()); });
}

QCoro::Task<> ModelDownloadsSheet::refresh() {
  // The sheet can be closed and deleted while the runtime is being asked. After the wait no member
  // may be touched until self has been checked.
  QPointer<ModelDownloadsSheet> self(this);
  ModelDownloadManager* manager = services_.manager;
  const InstalledModelsReport report = co_await manager->refreshInventory(endpoint_, runtimeId_);
  if (!self) co_return;
  // Kept for later: follow() and each further rebuild() read the installed models from it.
  report_ = report;
  unreachable_->setVisible(!report.reachable);
  rebuild();
}

// Updates rows in place where it can. It first works out every touched entry and its sections, and
// gives up in favour of rebuild() as soon as one model is new or would change section. Rows are
// therefore touched only once all updates are known to fit the present layout.
void ModelDownloadsSheet::follow(const QList<DownloadKey>& touched) {
  // An empty list does not say what changed, so everything is read again.
  if (touched.isEmpty()) return rebuild();
  const DownloadRegistry& registry = services_.manager->registry();
  QList<std::pair<ModelDownloadEntry, QStringList>> updates;
  for (const DownloadKey& key : touched) {
    // The manager reports downloads of other runtimes too; they have no rows here.
    if (key.runtimeId != runtimeId_) continue;
    const auto known = sectionsOf_.find(key.model);
    if (known == sectionsOf_.end()) return rebuild();
    const std::optional<RecommendedModel> model = findRecommendedModel(runtimeId_, key.model);
    const ModelDownload* download = registry.find(key);
    // The name comes from the recommended model, else from the download, else the id stands in for
    // it. Installed can be true only for a recommended model and once a report has come. A size of
    // zero or less is passed on as unknown.
    ModelDownloadEntry entry{key.model, model ? model->displayName : (download ? download->displayName : key.model),
                             model && report_ ? report_->installed.value(key.model, false) : false,
                             download ? std::optional<ModelDownload>(*download) : std::nullopt,
                             model && model->sizeBytes > 0 ? std::optional<qint64>(model->sizeBytes) : std::nullopt};
    QStringList sections;
    // Running the single entry through the same grouping as the full list tells which sections it
    // belongs to now, without a second set of rules.
    for (const ModelDownloadSection& section : downloadSections({entry})) sections.append(section.key);
    // The lists are compared with their order, which is the order rebuild() stored them in. A
    // download that finishes, for example, may move to another section, and that needs a new
    // layout.
    if (sections != known->second) return rebuild();
    updates.append({std::move(entry), std::move(sections)});
  }
  // The rows surely exist: the sections equal the ones stored when the rows were laid out, so the
  // lookup does not insert a null.
  for (const auto& [entry, sections] : updates)
    for (const QString& section : sections) rows_[rowKey(section, entry.modelId)]->setEntry(entry, runtimeId_, supportsDownloads_);
}

// Lays the list out only if its order changed, then gives every row its entry. An unchanged order
// leaves the layout alone, and rows with an equal entry return at once.
void ModelDownloadsSheet::rebuild() {
  const QList<ModelDownloadSection> sections = downloadSections(downloadEntries(runtimeId_, services_.manager->registry(), report_));
  // Section keys and row keys in display order form one flat list. Section "s" with models "a" and
  // "b" gives "s", "s/a", "s/b", so a moved, added or removed row or section shows up in a single
  // comparison.
  QStringList order;
  for (const ModelDownloadSection& section : sections) {
    order.append(section.key);
    for (const ModelDownloadEntry& entry : section.entries) order.append(rowKey(section.key, entry.modelId));
  }
  if (order != order_) {
    // Take everything out but the closing stretch, then lay the list out anew, keeping the rows
    // that stay.
    while (list_->count() > 1) list_->takeAt(0);
    std::map<QString, QLabel*> headers;
    std::map<QString, ModelDownloadRow*> rows;
    for (const ModelDownloadSection& section : sections) {
      // Each header that is reused moves from the old map to the new one; the rows below do the
      // same. What is left in the old maps at the end is no longer wanted.
      QLabel* header = headers_.count(section.key) ? headers_[section.key] : nullptr;
      headers_.erase(section.key);
      if (!header) {
        header = plainLabel(section.title, list_->parentWidget());
        header->setObjectName(section.key);
        setHeadingFont(header, 1.05);
      }
      // The index just before the stretch: with only the stretch in the layout the count is 1 and
      // the header goes to 0, the next widget to 1, and so on.
      list_->insertWidget(list_->count() - 1, header);
      header->setVisible(true);
      headers[section.key] = header;
      for (const ModelDownloadEntry& entry : section.entries) {
        const QString key = rowKey(section.key, entry.modelId);
        ModelDownloadRow* row = rows_.count(key) ? rows_[key] : nullptr;
        rows_.erase(key);
        if (!row) {
          // A copy for the click handler, which outlives the local list of sections that entry
          // belongs to.
          const QString modelId = entry.modelId;
          row = new ModelDownloadRow(modelId, endpoint_, runtimeName_, [this, modelId](DownloadAction action) { act(modelId, action); },
                                     list_->parentWidget());
        }
        list_->insertWidget(list_->count() - 1, row);
        row->setVisible(true);
        rows[key] = row;
      }
    }
    // Only widgets without a place in the new list remain here. This must happen before the maps
    // are replaced, or they would stay behind in the list widget with nothing pointing to them.
    for (auto& [key, header] : headers_) delete header;
    for (auto& [key, row] : rows_) delete row;
    headers_ = std::move(headers);
    rows_ = std::move(rows);
    order_ = order;
    empty_->setVisible(sections.isEmpty());
  }
  // Renewed even when the order is the same, so follow() compares against exactly what this build
  // showed.
  sectionsOf_.clear();
  for (const ModelDownloadSection& section : sections)
    for (const ModelDownloadEntry& entry : section.entries) {
      rows_[rowKey(section.key, entry.modelId)]->setEntry(entry, runtimeId_, supportsDownloads_);
      sectionsOf_[entry.modelId].append(section.key);
    }

}

// Tasks are started and not waited for; the row changes only when the manager signals it.
// Reattaching and retrying are the same call to the manager. The completed mark has no button and
// is listed only to complete the switch.
void ModelDownloadsSheet::act(const QString& modelId, DownloadAction action) {
  ModelDownloadManager* manager = services_.manager;
  const DownloadKey key{modelId, runtimeId_};
  switch (action) {
    case DownloadAction::start: fireAndForget(ignoreResult(manager->start(endpoint_, modelId, runtimeId_))); break;
    case DownloadAction::cancel: fireAndForget(manager->cancel(key)); break;
    case DownloadAction::reattach:
    case DownloadAction::retry: fireAndForget(ignoreResult(manager->retry(key))); break;
    case DownloadAction::discard: fireAndForget(discard(key)); break;
    case DownloadAction::completedMark: break;
  }
}

// Asks before anything is deleted, and does nothing if the download has left the registry in the
// meantime between showing the button and the click.
QCoro::Task<> ModelDownloadsSheet::discard(DownloadKey key) {
  const ModelDownload* download = services_.manager->registry().find(key);
  if (!download) co_return;
  QPointer<ModelDownloadsSheet> self(this);
  ModelDownloadManager* manager = services_.manager;
  // Copied before the question is asked, because the sheet may be gone when the answer comes.
  // After the wait only the key, the manager and this copy are used, not the sheet or the download
  // pointer, whose registry entry may have changed.
  const QString endpoint = endpoint_;
  const bool agreed = co_await services_.confirm(this, *download);
  if (!agreed) co_return;
  co_await manager->deletePartialData(key, endpoint);
}

// The parameters are taken by value, so the coroutine owns them while it waits for the sheet to
// close.
QCoro::Task<> showModelDownloadsSheet(ModelDownloadsSheet::Services services, QWidget* parent, QString endpoint, QString runtimeId) {
  // The sheet is attached to the top-level window, not to the widget that asked for it, so its
  // height and place are measured against the whole window.
  QWidget* window = parent ? parent->window() : nullptr;
  auto* sheet = new ModelDownloadsSheet(std::move(services), std::move(endpoint), std::move(runtimeId), window);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setModal(true);
  if (window) {
    // The height the content asks for, as a share of the window: 300 in a window of 800 gives
    // 0.375, while 900 gives 1.125 and is held to 0.75. A window without height counts as 1, which
    // avoids dividing by zero.
    const double wanted = double(sheet->sizeHint().height()) / std::max(1, window->height());
    placeAsBottomSheet(sheet, window, std::clamp(wanted, SheetDragHandle::lowest, kHighest));
  }
  co_await dialogClosed(sheet);
}

} // namespace corvane::runtimes
