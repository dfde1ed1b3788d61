/*
 * Shows a text file from the assets folder as formatted markdown, or an error line when it cannot
 * be opened. Creating a page only stores its inputs; the file is read at the first show. The open
 * functions build a page and push it from the widget they are given.
 */
#include "app/about/ui/document_page.h"

#include "app/frame/page_stack.h"
#include "app/frame/plain_text.h"
#include "view/ui/markdown_math_view.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

DocumentPage::DocumentPage(QString title, QString assetPath, QString assetsFolder, UrlLauncher& links, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), assetPath_(std::move(assetPath)), assetsFolder_(std::move(assetsFolder)),
      webLinks_(links) {
  setObjectName(QStringLiteral("doc_page"));
  // The layout installs itself on the page, and load() finds it again through layout().
  new QVBoxLayout(this);
}

void DocumentPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!loaded_) load();
}

void DocumentPage::load() {
  // Set before the file is opened, so a failure is not retried and showing the page again cannot
  // add a second view or error label.
  loaded_ = true;
  QFile file(QDir(assetsFolder_).filePath(assetPath_));
  if (!file.open(QIODevice::ReadOnly)) {
    auto* failure = plainLabel(QStringLiteral("Could not load ") + title_ + u'.');
    failure->setObjectName(QStringLiteral("doc_page_error"));
    failure->setAlignment(Qt::AlignCenter);
    layout()->addWidget(failure);
    return;
  }
  // The view gets the filtering launcher, a member that refers to the caller's launcher; that one
  // must outlive the page.
  auto* view = new MarkdownMathView(webLinks_);
  view->setObjectName(QStringLiteral("doc_page_scroll_") + title_);
  view->setMarkdown(QString::fromUtf8(file.readAll()));
  layout()->addWidget(view);
}

void openDocumentPage(QWidget* from, const QString& title, const QString& assetPath, const QString& assetsFolder,
                      UrlLauncher& links) {
  PageStack::pushFrom(from, new DocumentPage(title, assetPath, assetsFolder, links), title);
}

void openQuickStartPage(QWidget* from, const QString& assetsFolder, UrlLauncher& links) {
  openDocumentPage(from, QStringLiteral("Features & setup"), QStringLiteral("docs/quick-start.md"), assetsFolder, links);
}

} // namespace corvane
