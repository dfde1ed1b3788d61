#pragma once

#include "app/frame/app_dialog.h"

#include <QAbstractButton>

namespace corvane {

struct MapTemplate;

// One template in the picker: its icon, title and description.
class TemplateEntry : public QAbstractButton {
  Q_OBJECT
 public:
  TemplateEntry(const MapTemplate& mapTemplate, QWidget* parent = nullptr);

  const MapTemplate& mapTemplate() const { return template_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const MapTemplate& template_;
  QIcon icon_;
};

// "Start from a template": one entry per built-in template, and Cancel.
class TemplatePicker : public AppDialog {
  Q_OBJECT
 public:
  explicit TemplatePicker(QWidget* parent = nullptr);

 signals:
  void templateChosen(const MapTemplate& mapTemplate);
};

} // namespace corvane
