/*
 * Builds the settings section for article data and keeps it in step with the hub. User choices go
 * out as asynchronous writes through saveOrTell, while changes to the settings, the stored size or
 * the store come back as signals that all lead to refresh, the one place where the controls take
 * their values. Deleting and opening the folder run as detached coroutines that first await the
 * store, so they may finish after the section has closed.
 */
#include "articles/corpus/ui/article_data_section.h"

#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "articles/corpus/article_data_hub.h"
#include "articles/corpus/article_data_texts.h"
#include "articles/corpus/ui/article_topic_chips.h"
#include "platform/local_file_opener.h"
#include "settings/ui/settings_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace corvane {

namespace {

QLabel* paragraph(const QString& text, const char* name = nullptr) {
  QLabel* label = plainLabel(text);
  label->setWordWrap(true);
  if (name) label->setObjectName(QLatin1String(name));
  return label;
}

} // namespace

// Creates the controls without values, connects them, and lets the refresh at the end fill them
// in. The services keep the hub by reference, so the hub must outlive this widget.
ArticleDataSection::ArticleDataSection(ArticleDataSectionServices services, QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName(QStringLiteral("paperwick_section"));
  ArticleDataHub& hub = services_.hub;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new SettingsSectionHeading(QStringLiteral("Article data (Paperwick)")));

  enabled_ = new QCheckBox(QStringLiteral("Use article data"));
  enabled_->setObjectName(QStringLiteral("paperwick_enabled_switch"));
  // This fires for programmatic changes as well as clicks, which is why refresh blocks the
  // switch's signals while setting it.
  connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { saveOrTell(services_.hub.settings.setEnabled(on)); });
  column->addWidget(enabled_);
  column->addWidget(paragraph(QStringLiteral(
      "When on, the app downloads public, read-only data about scientific articles (titles, abstracts, authors) from "
      "Paperwick, the same way it downloads an update. It sends no account, no map content and no search text — only "
      "requests for files, and Paperwick keeps no log of who requested what. Turn it off and the app never connects "
      "to Paperwick.")));
  column->addWidget(paragraph(QStringLiteral("The AI tools: ") + articles::networkUseLines().join(u' '),
                              "paperwick_network_use"));
  status_ = paragraph(QString(), "paperwick_status_line");
  column->addWidget(status_);

  auto* sizeRow = new QHBoxLayout;
  size_ = plainLabel();
  size_->setObjectName(QStringLiteral("paperwick_size_line"));
  sizeRow->addWidget(size_, 1);
  delete_ = new QPushButton(QStringLiteral("Delete downloaded article data"));
  delete_->setObjectName(QStringLiteral("paperwick_delete_button"));
  connect(delete_, &QPushButton::clicked, this, &ArticleDataSection::deleteDownloaded);
  sizeRow->addWidget(delete_);
  // Without an opener openFolder_ stays null, so later uses have to test it.
  if (services_.fileOpener) {
    openFolder_ = new QPushButton(QStringLiteral("Open folder"));
    openFolder_->setObjectName(QStringLiteral("paperwick_open_folder_button"));
    connect(openFolder_, &QPushButton::clicked, this, &ArticleDataSection::openFolder);
    sizeRow->addWidget(openFolder_);
  }
  column->addLayout(sizeRow);

  auto* capRow = new QHBoxLayout;
  capRow->addWidget(plainLabel(QStringLiteral("Keep at most")));
  cap_ = new QComboBox;
  cap_->setObjectName(QStringLiteral("paperwick_cap_dropdown"));
  cap_->setAccessibleName(QStringLiteral("Keep at most"));
  // The label is only for show; the byte count travels as item data and is what gets saved.
  for (qint64 choice : articles::kCapChoices) cap_->addItem(articles::capChoiceLabel(choice), choice);
  // QComboBox emits activated for a user's choice only, so selecting an entry from code writes
  // nothing back.
  connect(cap_, &QComboBox::activated, this, [this](int index) {
    saveOrTell(services_.hub.settings.setCapBytes(cap_->itemData(index).toLongLong()));
  });
  capRow->addWidget(cap_);
  capRow->addStretch(1);
  column->addLayout(capRow);

  column->addWidget(new SettingsSectionHeading(QStringLiteral("Topics")));
  // The chips start a pin or unpin themselves and pass the resulting task here, so its failure is
  // reported like that of the other settings.
  topics_ = new ArticleTopicChips(hub.topics, [this](QCoro::Task<> saving) { saveOrTell(std::move(saving)); });
  column->addWidget(topics_);

  connect(&hub.settings, &ArticleDataSettingsNotifier::changed, this, &ArticleDataSection::refresh);
  connect(&hub, &ArticleDataHub::storeSizeChanged, this, &ArticleDataSection::refresh);
  connect(&hub, &ArticleDataHub::storeReady, this, &ArticleDataSection::refresh);
  refresh();
  // The size is counted once the store is there; making it reads only the cache folder.
  if (!hub.storeSize()) {
    // The hub is a parameter and not a capture: parameters are copied into the coroutine frame,
    // whereas captures would go with the temporary lambda at the first suspension.
    fireAndForget([](ArticleDataHub* counted) -> QCoro::Task<> {
      QCoro::Task<qint64> counting = counted->countStoreSize();
      co_await counting;
    }(&hub));
  }
}

// Can run at any time and any number of times, since it reads everything afresh from the hub and
// keeps nothing of its own.
void ArticleDataSection::refresh() {
  const ArticleDataHub& hub = services_.hub;
  const ArticleDataSettings& settings = hub.settings.value();
  {
    // Without the blocker, setChecked would emit toggled and save the value that was just read.
    const QSignalBlocker quiet(enabled_);
    enabled_->setChecked(settings.enabled);
  }
  const std::shared_ptr<CorpusStore>& store = hub.existingStore();
  // Both a store and a status from it are needed; until then the line is hidden, and its text is
  // not touched.
  const bool hasStatus = store && store->lastDatasetStatus();
  status_->setVisible(hasStatus);
  if (hasStatus) status_->setText(articles::articleStatusLine(*store->lastDatasetStatus()));

  // A size not yet counted is shown as 0, which also disables both buttons until storeSizeChanged
  // brings another refresh.
  const qint64 size = hub.storeSize().value_or(0);
  size_->setText(QStringLiteral("Downloaded: ") + articles::formatByteSize(size));
  delete_->setEnabled(size != 0);
  if (openFolder_) openFolder_->setEnabled(size != 0);

  const QSignalBlocker quiet(cap_);
  // For a cap that is not in the list, findData returns -1, and that index clears the selection so
  // that the placeholder shows.
  cap_->setCurrentIndex(cap_->findData(settings.capBytes));
  // Not one of the choices: none is selected, and the hint says what is set.
  cap_->setPlaceholderText(articles::formatByteSize(settings.capBytes));
}

// Takes over the task and returns at once; the control already shows the new choice while the
// write is running.
void ArticleDataSection::saveOrTell(QCoro::Task<> saving) {
  // The message host is held by QPointer because it may be destroyed before the write ends; the
  // failure is then only logged.
  fireAndForget([](QPointer<MessageBarHost> messages, QCoro::Task<> writing) -> QCoro::Task<> {
    try {
      co_await writing;
    } catch (...) {
      Log::warn(QStringLiteral("[corpus] a setting was not saved"), {ErrorLogField("err", std::current_exception())});
      if (messages)
        showMessageBar(*messages, QStringLiteral("The setting could not be saved; it holds until the app closes."));
    }
  }(services_.messages, std::move(saving)));
}

// The deletion does not depend on the section: if it closes while the store is awaited, the files
// still go and only the message is dropped. The hub is a plain pointer and must outlive the task.
void ArticleDataSection::deleteDownloaded() {
  fireAndForget([](QPointer<ArticleDataSection> self, ArticleDataHub* hub, QPointer<MessageBarHost> messages) -> QCoro::Task<> {
    QCoro::Task<std::shared_ptr<CorpusStore>> awaiting = hub->store();
    const std::shared_ptr<CorpusStore> store = co_await awaiting;
    store->deleteAll();
    // Comes after deleteAll, so that a size counted before the deletion is not kept.
    hub->invalidateStoreSize();
    // self is tested before isVisible, since the widget may be gone by now; a hidden section gives
    // no message either.
    if (self && self->isVisible() && messages) showMessageBar(*messages, QStringLiteral("Downloaded article data deleted."));
  }(this, &services_.hub, services_.messages));
}

// Captures nothing of the section, so closing it does not matter; the hub and the opener must both
// last until the task ends.
void ArticleDataSection::openFolder() {
  fireAndForget([](ArticleDataHub* hub, LocalFileOpener* opener) -> QCoro::Task<> {
    QCoro::Task<std::shared_ptr<CorpusStore>> awaiting = hub->store();
    const std::shared_ptr<CorpusStore> store = co_await awaiting;
    if (!opener->open(store->cacheFolder()))
      Log::warn(QStringLiteral("[corpus] the cache folder could not be opened"));
  }(&services_.hub, services_.fileOpener));
}

} // namespace corvane
