#pragma once

#include "model/commands/undo_histories.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"

#include <QTemporaryDir>

#include <memory>

namespace corvane::test {

// A temporary encrypted database holding one map, with the maps' histories over it: what the
// screenshot galleries run their screens on.
struct GalleryDatabase {
  QTemporaryDir directory;
  SessionKeySlot keys;
  std::unique_ptr<DatabaseInstance> instance;
  std::unique_ptr<AppDatabase> store;
  std::unique_ptr<MapDocumentProvider> documents;
  std::unique_ptr<UndoHistories> histories;

  explicit GalleryDatabase(const MapDocument& map) {
    keys.set(MasterKey(QByteArray(32, '\x33')));
    instance = std::make_unique<DatabaseInstance>(keys, [this] { return directory.path(); });
    store = std::make_unique<AppDatabase>(*instance);
    store->insertMapDocument(map);
    documents = std::make_unique<MapDocumentProvider>(*store);
    histories = std::make_unique<UndoHistories>(*store, *documents);
  }
};

} // namespace corvane::test
