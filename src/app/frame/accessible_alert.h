#pragma once

#include <functional>

class QObject;

namespace corvane {

// Tells assistive technology that the text of `element` changed and should be read out now.
// Every `AnnouncementWatcher` alive hears it too: Qt drops the event while no assistive
// technology listens, as on the offscreen platform, so this is where announcements can be seen.
void announceChange(QObject* element);

// Hears every announcement made through `announceChange` while it lives. UI thread only.
class AnnouncementWatcher {
 public:
  explicit AnnouncementWatcher(std::function<void(QObject*)> heard);
  ~AnnouncementWatcher();
  AnnouncementWatcher(const AnnouncementWatcher&) = delete;
  AnnouncementWatcher& operator=(const AnnouncementWatcher&) = delete;

 private:
  friend void announceChange(QObject* element);
  std::function<void(QObject*)> heard_;
};

} // namespace corvane
