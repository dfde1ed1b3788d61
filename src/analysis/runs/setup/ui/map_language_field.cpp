/*
 * Shows a caption, a drop-down list of the map languages and a muted hint, and reports a choice by
 * its name. setLanguage runs the given name through offeredMapLanguage and then selects the
 * matching entry.
 */
#include "analysis/runs/setup/ui/map_language_field.h"

#include "analysis/runs/setup/map_language.h"
#include "analysis/runs/setup/ui/tone_label.h"

#include <QComboBox>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

MapLanguageField::MapLanguageField(std::function<void(QString)> onChanged, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(new ToneLabel(mapLanguageCaption(), QStringLiteral("map_language_caption")));
  list_ = new QComboBox;
  list_->setObjectName(QStringLiteral("ca_language_dropdown"));
  list_->setAccessibleName(mapLanguageCaption());
  list_->addItems(mapLanguageNames());
  // Only the user's choice calls back, never a value set from outside.
  connect(list_, &QComboBox::activated, this, [this, onChanged = std::move(onChanged)](int index) {
    // `activated` also comes when the user picks the entry already shown, so the callback may get
    // an unchanged name.
    if (onChanged && index >= 0) onChanged(list_->itemText(index));
  });
  column->addWidget(list_, 0, Qt::AlignLeft);
  auto* hint = new ToneLabel(mapLanguageHint(), QStringLiteral("map_language_hint"), ToneLabel::Tone::muted);
  hint->setSmall();
  column->addWidget(hint);
  // The first name is shown until setLanguage is called.
  setLanguage(mapLanguageNames().front());
}

void MapLanguageField::setLanguage(const QString& language) {
  // The list was filled from mapLanguageNames in the same order, so a position there is also the
  // row here.
  list_->setCurrentIndex(int(mapLanguageNames().indexOf(offeredMapLanguage(language))));
}

} // namespace corvane
