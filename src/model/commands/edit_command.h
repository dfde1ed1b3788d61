#pragma once

// moc cannot parse the concepts of the schema headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "storage/schema/row_records.h"
#endif

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <tuple>

namespace corvane {

// One undoable change to a map. `execute` applies it (and re-applies it on redo), `undo` reverts
// what the last `execute` did; the two may alternate any number of times. A command keeps in
// itself everything its undo needs. Both steps write through the store synchronously; the
// history runs each step as one job of the map's work queue, inside one transaction, so a step
// that throws leaves nothing of itself in the database.
class EditCommand {
 public:
  virtual ~EditCommand() = default;

  virtual QString label() const = 0;
  virtual void execute() = 0;
  virtual void undo() = 0;
  // The number of steps in a history log line: 1, except for a batch.
  virtual int parts() const { return 1; }
  // The node rows the last step wrote, when it wrote nothing else (the map's revision counters
  // aside), so the document can read back just those; none when it wrote other rows too.
  virtual std::optional<QSet<QString>> writtenNodeIds() const { return std::nullopt; }
  // What the last step wrote into those rows, as written (its revision stamp aside), for each row
  // whose every write of the step the command keeps: the document can take those without reading
  // them back, and reads back the rest.
  virtual std::optional<QHash<QString, schema::NodesCompanion>> writtenNodeRows() const { return std::nullopt; }
  // The same, added to what a batch gathers (into a row already there, column by column): false
  // when there is none. A command of one row adds it without a table of its own, which for a
  // batch of thousands of steps would cost more than the rows.
  virtual bool addWrittenNodeIds(QSet<QString>& ids) const {
    const std::optional<QSet<QString>> written = writtenNodeIds();
    if (written) ids.unite(*written);
    return written.has_value();
  }
  virtual bool addWrittenNodeRows(QHash<QString, schema::NodesCompanion>& rows) const {
    std::optional<QHash<QString, schema::NodesCompanion>> written = writtenNodeRows();
    if (!written) return false;
    for (auto row = written->cbegin(); row != written->cend(); ++row) addWrittenColumns(rows, row.key(), row.value());
    return true;
  }

 protected:
  // Puts `written` into `rows` under `id`, over the columns an earlier write into that row left.
  static void addWrittenColumns(QHash<QString, schema::NodesCompanion>& rows, const QString& id,
                                const schema::NodesCompanion& written) {
    const auto found = rows.find(id);
    if (found == rows.end()) {
      rows.insert(id, written);
      return;
    }
    std::apply([&](auto... field) { ((void)((written.*field).present() && (((*found).*field = written.*field), true)), ...); },
               schema::NodesCompanion::members());
  }
};

using EditCommandPtr = std::shared_ptr<EditCommand>;

} // namespace corvane
