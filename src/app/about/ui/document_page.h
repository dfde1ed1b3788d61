#pragma once

#include "app/about/about_links.h"

#include <QString>
#include <QWidget>

namespace corvane {

// A help document from the asset set, shown as formatted markdown; its web links open in the
// browser, every other link is ignored.
class DocumentPage : public QWidget {
  Q_OBJECT
 public:
  DocumentPage(QString title, QString assetPath, QString assetsFolder, UrlLauncher& links, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void load();

  QString title_;
  QString assetPath_;
  QString assetsFolder_;
  ExternalWebLinks webLinks_;  // only web links leave the page
  bool loaded_ = false;
};

// Pushes the page onto the navigation stack that holds `from` (or shows it in its own window).
void openDocumentPage(QWidget* from, const QString& title, const QString& assetPath, const QString& assetsFolder,
                      UrlLauncher& links);
void openQuickStartPage(QWidget* from, const QString& assetsFolder, UrlLauncher& links);

} // namespace corvane
