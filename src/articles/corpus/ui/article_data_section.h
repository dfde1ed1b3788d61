#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace corvane {

class ArticleDataHub;
class ArticleTopicChips;
class LocalFileOpener;
class MessageBarHost;

struct ArticleDataSectionServices {
  ArticleDataHub& hub;
  // None: no "Open folder".
  LocalFileOpener* fileOpener = nullptr;
  MessageBarHost* messages = nullptr;
};

// The article-data section of the AI settings: the switch for the article-data service, what the
// tools reach, the dataset's status, what is downloaded (with Delete and Open folder), the cache
// cap and the topics kept offline. Each choice takes effect and is stored at once; a store that
// fails is told, and the choice holds for this run.
class ArticleDataSection : public QWidget {
  Q_OBJECT
 public:
  explicit ArticleDataSection(ArticleDataSectionServices services, QWidget* parent = nullptr);

 private:
  void refresh();
  void deleteDownloaded();
  void openFolder();
  // Awaits a settings write, telling the user when it failed.
  void saveOrTell(QCoro::Task<> saving);

  ArticleDataSectionServices services_;
  QCheckBox* enabled_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* size_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* openFolder_ = nullptr;
  QComboBox* cap_ = nullptr;
  ArticleTopicChips* topics_ = nullptr;
};

} // namespace corvane
