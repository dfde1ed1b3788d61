#include "runtimes/ui/runtime_setup_panel.h"

#include "ai/map/activity/ui/ai_error_box.h"
#include "ai/providers/provider_catalogue.h"
#include "ai/providers/ui/diagnostics_icons.h"
#include "app/frame/bottom_sheet.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/line_icon.h"
#include "app/frame/progress_circle.h"
#include "app/log/fire_and_forget.h"
#include "runtimes/model_catalogue.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::runtimes {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

QLabel* iconLabel(const std::function<void(QPainter&)>& draw, QColor color, QWidget* parent, int size = 20) {
  auto* label = new QLabel(parent);
  label->setPixmap(lineIcon(draw, parent->palette(), color).pixmap(size, size));
  label->setFixedSize(size, size);
  return label;
}

QColor mutedColor(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

QWidget* stepRowView(const SetupStepRow& row, QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName(row.key);
  auto* layout = new QHBoxLayout(view);
  layout->setContentsMargins(0, 4, 0, 4);
  QWidget* mark = nullptr;
  if (row.active) mark = new ProgressCircle(20, view);
  else if (row.done) mark = iconLabel(drawCheckCircle, row.alreadyPresent ? mutedColor(view->palette()) : view->palette().color(QPalette::Highlight), view);
  else mark = iconLabel(drawOpenCircle, mutedColor(view->palette()), view);
  mark->setObjectName(row.key + QStringLiteral("-mark"));
  layout->addWidget(mark, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  QLabel* label = plainLabel(row.label, view);
  label->setObjectName(row.key + QStringLiteral("-label"));
  if (row.alreadyPresent) {
    QFont italic = label->font();
    italic.setItalic(true);
    label->setFont(italic);
    label->setForegroundRole(QPalette::PlaceholderText);
  }
  texts->addWidget(label);
  if (row.alreadyPresent) {
    QLabel* skipped = plainLabel(QStringLiteral("Skipped (already present)"), view);
    skipped->setObjectName(row.key + QStringLiteral("-skipped"));
    skipped->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(skipped);
  }
  if (row.active && row.detail && !row.detail->isEmpty()) {
    QLabel* detail = plainLabel(*row.detail, view);
    detail->setObjectName(row.key + QStringLiteral("-detail"));
    texts->addWidget(detail);
  }
  if (row.active) {
    auto* bar = new QProgressBar(view);
    bar->setObjectName(row.key + QStringLiteral("-bar"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    texts->addWidget(bar);
  }
  layout->addLayout(texts, 1);
  return view;
}

QString capitalised(const QString& text) { return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1); }

bool inProgress(ProvisionPhase phase) {
  return phase == ProvisionPhase::checking || phase == ProvisionPhase::installing || phase == ProvisionPhase::starting;
}

QCoro::Task<> ignoreOutcome(QCoro::Task<ProvisionOutcome> task) { co_await std::move(task); }

} // namespace

QList<SetupStepRow> setupStepRows(const ProvisionState& state, const QString& runtimeLabel, const QString& model) {
  const bool installing = state.phase == ProvisionPhase::installing;
  const bool starting = state.phase == ProvisionPhase::starting;
  return {
      {QStringLiteral("phase-installed"), runtimeLabel + QStringLiteral(" installed"), installing, state.installed,
       state.alreadyInstalled && !installing, installing ? std::optional<QString>(state.message) : std::nullopt},
      {QStringLiteral("phase-running"), QStringLiteral("Service reachable"), starting, state.running, state.alreadyRunning && !starting,
       starting ? std::optional<QString>(state.message) : std::nullopt},
      {QStringLiteral("phase-model"), QStringLiteral("Model ") + model + QStringLiteral(" downloaded"), false, state.modelPresent,
       state.modelPresent, std::nullopt},
      {QStringLiteral("phase-ready"), QStringLiteral("Ready"), false, state.phase == ProvisionPhase::ready, false, std::nullopt},
  };
}

RuntimeSetupPanel::RuntimeSetupPanel(RuntimeProvisioner& provisioner, QString model, QString endpoint, std::function<void()> close,
                                     QWidget* parent)
    : QWidget(parent), provisioner_(provisioner), model_(std::move(model)), endpoint_(std::move(endpoint)), close_(std::move(close)) {
  setObjectName(QStringLiteral("runtime-setup-panel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* header = new QHBoxLayout;
  icon_ = iconLabel(drawDownloadCloud, QColor(), this, 28);
  header->addWidget(icon_, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  const std::optional<RecommendedModel> entry = findRecommendedModel(provisioner.providerId(), model_);
  QLabel* title = plainLabel(QStringLiteral("Setting up ") + (entry ? entry->displayName : model_), this);
  title->setObjectName(QStringLiteral("provision-title"));
  setHeadingFont(title, 1.2);
  QLabel* subtitle = plainLabel(model_, this);
  subtitle->setObjectName(QStringLiteral("provision-model"));
  subtitle->setForegroundRole(QPalette::PlaceholderText);
  names->addWidget(title);
  names->addWidget(subtitle);
  header->addLayout(names, 1);
  layout->addLayout(header);

  body_ = new QVBoxLayout;
  layout->addLayout(body_);
  layout->addStretch(1);
  connect(&provisioner_, &RuntimeProvisioner::changed, this, &RuntimeSetupPanel::rebuild);
  rebuild(provisioner_.state());
}

void RuntimeSetupPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The painted icons follow a switch between light and dark.
  if (event->type() != QEvent::PaletteChange || !icon_ || !body_) return;
  icon_->setPixmap(lineIcon(drawDownloadCloud, palette()).pixmap(28, 28));
  rebuild(provisioner_.state());
}

void RuntimeSetupPanel::rebuild(const ProvisionState& state) {
  delete content_;
  content_ = new QWidget(this);
  body_->addWidget(content_);
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 8, 0, 0);
  const QString label = providerPresetById(provisioner_.providerId()).label;
  for (const SetupStepRow& row : setupStepRows(state, label, model_)) layout->addWidget(stepRowView(row, content_));

  if (inProgress(state.phase) || state.phase == ProvisionPhase::canceling) {
    auto* row = new QHBoxLayout;
    if (state.phase == ProvisionPhase::canceling) {
      auto* note = new QWidget(content_);
      note->setObjectName(QStringLiteral("provision-canceling-note"));
      auto* noteLayout = new QHBoxLayout(note);
      noteLayout->setContentsMargins(0, 0, 0, 0);
      noteLayout->addWidget(new ProgressCircle(16, note));
      const QString message = state.message.isEmpty() ? QStringLiteral("Stopping and cleaning up") : capitalised(state.message);
      noteLayout->addWidget(plainLabel(message + QStringLiteral("\u2026"), note), 1);
      row->addWidget(note, 1);
    } else {
      row->addStretch(1);
    }
    const bool canceling = state.phase == ProvisionPhase::canceling;
    auto* cancel = new QPushButton(canceling ? QStringLiteral("Cancelling\u2026") : QStringLiteral("Cancel"), content_);
    cancel->setObjectName(QStringLiteral("provision-cancel-button"));
    cancel->setEnabled(!canceling);
    connect(cancel, &QPushButton::clicked, this, [this] { fireAndForget(provisioner_.stop()); });
    row->addWidget(cancel);
    layout->addLayout(row);
  } else if (state.phase == ProvisionPhase::failed) {
    auto* box = new AiErrorBox({state.errorText, endpoint_, label, QStringLiteral("show-details-button")}, content_);
    box->setObjectName(QStringLiteral("provision-error-box"));
    layout->addWidget(box);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("provision-close-button"));
    connect(cancel, &QPushButton::clicked, this, [this] {
      if (close_) close_();
    });
    auto* retry = new QPushButton(lineIcon(drawRefreshArrow, palette()), QStringLiteral("Retry"), content_);
    retry->setObjectName(QStringLiteral("provision-retry-button"));
    connect(retry, &QPushButton::clicked, this,
            [this] { fireAndForget(ignoreOutcome(provisioner_.provision(endpoint_, model_))); });
    row->addWidget(cancel);
    row->addWidget(retry);
    layout->addLayout(row);
  } else if (state.phase == ProvisionPhase::canceled && !state.notes.isEmpty()) {
    auto* note = new QFrame(content_);
    note->setObjectName(QStringLiteral("provision-canceled-note"));
    note->setFrameShape(QFrame::StyledPanel);
    auto* noteLayout = new QHBoxLayout(note);
    noteLayout->addWidget(iconLabel(drawInfoCircle, QColor(), note), 0, Qt::AlignTop);
    noteLayout->addWidget(plainLabel(state.message, note), 1);
    layout->addWidget(note);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), content_);
    close->setObjectName(QStringLiteral("provision-canceled-close"));
    connect(close, &QPushButton::clicked, this, [this] {
      if (close_) close_();
    });
    row->addWidget(close);
    layout->addLayout(row);
  }
  content_->setVisible(true);
}

RuntimeSetupSheet::RuntimeSetupSheet(RuntimeProvisioner& provisioner, QString model, QString endpoint, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("runtime-setup-sheet"));
  auto* layout = new QVBoxLayout(this);
  // No on-screen keyboard here: the bottom padding is its 16 alone.
  layout->setContentsMargins(20, 16, 20, 16);
  QPointer<RuntimeSetupSheet> self(this);
  layout->addWidget(new RuntimeSetupPanel(provisioner, std::move(model), std::move(endpoint), [self] {
    if (self) self->close();
  }, this));
  const auto closeWhenDone = [self](const ProvisionState& state) {
    if (state.phase == ProvisionPhase::ready || (state.phase == ProvisionPhase::canceled && state.notes.isEmpty()))
      QTimer::singleShot(0, self, [self] {
        if (self && self->isVisible()) self->close();
      });
  };
  connect(&provisioner, &RuntimeProvisioner::changed, this, closeWhenDone);
  closeWhenDone(provisioner.state());
}

QCoro::Task<> showRuntimeSetupSheet(RuntimeProvisioner& provisioner, QWidget* parent, QString model, QString endpoint) {
  QWidget* window = parent ? parent->window() : nullptr;
  auto* sheet = new RuntimeSetupSheet(provisioner, std::move(model), std::move(endpoint), window);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setModal(true);
  if (window) placeAsBottomSheet(sheet, window, 0.5);
  co_await dialogClosed(sheet);
}

} // namespace corvane::runtimes
