/*
 * Defines the columns as lists that take a macro C and apply it to each column in turn, so one
 * list can be expanded into different code. Kind and nullability are bare words that the expanding
 * macro completes, as in ColumnKind::text. An empty default or constraint means there is none,
 * while an empty string as SQL default is written "''". A change here reaches new databases only;
 * existing ones need a step in upgradeSchema and a higher kSchemaVersion. ALTER TABLE appends
 * columns, so an upgraded table can have another column order and its columns must be found by
 * name.
 */
#pragma once

// The columns of every table, each once: C(field, "column", kind, nullability, "default", "constraint").
// Everything about a table (its CREATE statement, row record, companion, reader, column map, JSON
// and text forms, equality and hash) is generated from these lists, so they are the one place a
// column is defined. The order of a list is the column order of a new database.

#define CORVANE_MAP_REF "REFERENCES maps (id) ON DELETE CASCADE"
// Used by nodes, edges and boundaries, which go when their sheet goes. SQLite acts on these
// clauses only while foreign key enforcement is switched on for the connection.
#define CORVANE_SHEET_REF "REFERENCES sheets (id) ON DELETE CASCADE"
// Only the node chat messages use this. Other columns that hold node ids, such as parent_id or
// source_id, are plain text that the database does not check.
#define CORVANE_NODE_REF "REFERENCES nodes (id) ON DELETE CASCADE"
// The argument must be a string literal, because the text is joined by the preprocessor and
// compiler: "collapsed" gives CHECK ("collapsed" IN (0, 1)). A CHECK lets NULL through in SQL, so
// the columns that use it are notNull as well.
#define CORVANE_BOOL_CHECK(column) "CHECK (\"" column "\" IN (0, 1))"

// The revision stamp that ends the column list of every synced table.
#define CORVANE_REVISION_COLUMNS(C)                  \
  C(originId, "origin_id", text, nullable, "", "")   \
  C(revAuthor, "rev_author", text, nullable, "", "") \
  C(revCounter, "rev_counter", integer, nullable, "", "") \
  C(extJson, "ext_json", text, nullable, "", "")

// The root of the cascades: deleting a map removes the rows of the tables that use
// CORVANE_MAP_REF, but not the analysis runs, whose map_id has no reference. The revision stamp
// and the four columns after it are nullable because upgradeSchema adds them to filled tables,
// where NULL marks a row that is not stamped yet. After the back-fill a map has a participant_id,
// which is also its rev_author, and a rev_counter_next of 2.
#define CORVANE_MAPS_COLUMNS(C)                                        \
  C(id, "id", text, notNull, "", "")                                   \
  C(title, "title", text, notNull, "", "")                             \
  C(sourceFormat, "source_format", text, notNull, "", "")              \
  C(createdAt, "created_at", dateTime, notNull, "", "")                \
  C(modifiedAt, "modified_at", dateTime, notNull, "", "")              \
  C(lastOpened, "last_opened", dateTime, nullable, "", "")             \
  C(propertiesJson, "properties_json", text, nullable, "", "")         \
  CORVANE_REVISION_COLUMNS(C)                                          \
  C(participantId, "participant_id", text, nullable, "", "")           \
  C(revCounterNext, "rev_counter_next", integer, nullable, "", "")     \
  C(sharedAt, "shared_at", dateTime, nullable, "", "")                 \
  C(tombstoneHorizon, "tombstone_horizon", dateTime, nullable, "", "")

// root_node_id has no reference. Nodes already refer to their sheet, and with immediate checks in
// both directions neither row could be inserted first. As it stands the sheet goes in before its
// root node, and the database does not notice a root that is absent. display_order may be left out
// of an insert and is then 0.
#define CORVANE_SHEETS_COLUMNS(C)                                  \
  C(id, "id", text, notNull, "", "")                               \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)           \
  C(title, "title", text, notNull, "", "")                         \
  C(rootNodeId, "root_node_id", text, notNull, "", "")             \
  C(displayOrder, "display_order", integer, notNull, "0", "")      \
  CORVANE_REVISION_COLUMNS(C)

// parent_id has no reference, so deleting a node does not make the database delete its children;
// only the map and the sheet cascade. Text defaults are SQL literals with their own quotes:
// "'normal'" is the string normal, and without the inner quotes it would not be a string literal.
// position_manual stands in the middle here but at the end of a table that got it from the version
// 12 step. It needs its default "0" for that step, because the column is NOT NULL and the table
// may hold rows.
#define CORVANE_NODES_COLUMNS(C)                                                                   \
  C(id, "id", text, notNull, "", "")                                                               \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)                                           \
  C(sheetId, "sheet_id", text, notNull, "", CORVANE_SHEET_REF)                                     \
  C(parentId, "parent_id", text, nullable, "", "")                                                 \
  C(nodeText, "node_text", text, notNull, "''", "")                                                \
  C(noteHtml, "note_html", text, nullable, "", "")                                                 \
  C(detailHtml, "detail_html", text, nullable, "", "")                                             \
  C(imageRef, "image_ref", text, nullable, "", "")                                                 \
  C(link, "link", text, nullable, "", "")                                                          \
  C(positionX, "position_x", real, nullable, "", "")                                               \
  C(positionY, "position_y", real, nullable, "", "")                                               \
  C(collapsed, "collapsed", boolean, notNull, "0", CORVANE_BOOL_CHECK("collapsed"))                \
  C(positionSide, "position_side", text, notNull, "'bottomOrRight'", "")                           \
  C(positionManual, "position_manual", boolean, notNull, "0", CORVANE_BOOL_CHECK("position_manual")) \
  C(nodeType, "node_type", text, notNull, "'normal'", "")                                          \
  C(createdAt, "created_at", dateTime, notNull, "", "")                                            \
  C(modifiedAt, "modified_at", dateTime, notNull, "", "")                                          \
  C(styleJson, "style_json", text, nullable, "", "")                                               \
  C(edgeStyleJson, "edge_style_json", text, nullable, "", "")                                      \
  C(iconsJson, "icons_json", text, nullable, "", "")                                               \
  C(tagsJson, "tags_json", text, nullable, "", "")                                                 \
  C(attributesJson, "attributes_json", text, nullable, "", "")                                     \
  C(cloudJson, "cloud_json", text, nullable, "", "")                                               \
  C(taskJson, "task_json", text, nullable, "", "")                                                 \
  C(summaryOfJson, "summary_of_json", text, nullable, "", "")                                      \
  C(localisedStyleRef, "localised_style_ref", text, nullable, "", "")                              \
  C(embedding, "embedding", bytes, nullable, "", "")                                               \
  CORVANE_REVISION_COLUMNS(C)

// source_id and target_id have no reference, so the database keeps an edge when one of its end
// nodes is deleted. It removes the edge only along with the sheet or the map.
#define CORVANE_EDGES_COLUMNS(C)                               \
  C(id, "id", text, notNull, "", "")                           \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)       \
  C(sheetId, "sheet_id", text, notNull, "", CORVANE_SHEET_REF) \
  C(sourceId, "source_id", text, notNull, "", "")              \
  C(targetId, "target_id", text, notNull, "", "")              \
  C(label, "label", text, nullable, "", "")                    \
  C(styleJson, "style_json", text, nullable, "", "")           \
  CORVANE_REVISION_COLUMNS(C)

// These belong to a map as a whole and have no sheet. style_json is required here, unlike in
// nodes, edges and boundaries, where NULL is allowed. The key is the id alone, so nothing in this
// list stops two styles of one map from having the same name.
#define CORVANE_NAMED_STYLES_COLUMNS(C)                  \
  C(id, "id", text, notNull, "", "")                     \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF) \
  C(name, "name", text, notNull, "", "")                 \
  C(styleJson, "style_json", text, notNull, "", "")      \
  CORVANE_REVISION_COLUMNS(C)

// The node ids share one JSON text column, which no foreign key can cover, so deleting a node
// leaves its id in the text. The column is notNull without a default, so an insert has to supply
// it.
#define CORVANE_BOUNDARIES_COLUMNS(C)                          \
  C(id, "id", text, notNull, "", "")                           \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)       \
  C(sheetId, "sheet_id", text, notNull, "", CORVANE_SHEET_REF) \
  C(nodeIdsJson, "node_ids_json", text, notNull, "", "")       \
  C(title, "title", text, nullable, "", "")                    \
  C(styleJson, "style_json", text, nullable, "", "")           \
  CORVANE_REVISION_COLUMNS(C)

// Unlike in the node chat messages, node_id has no reference here: the row outlasts its node and
// goes with the map. model_name is required, whereas the chat tables accept NULL for it.
#define CORVANE_AI_CONTRIBUTIONS_COLUMNS(C)                          \
  C(id, "id", text, notNull, "", "")                                 \
  C(nodeId, "node_id", text, notNull, "", "")                        \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)             \
  C(contributionType, "contribution_type", text, notNull, "", "")    \
  C(modelName, "model_name", text, notNull, "", "")                  \
  C(addedAt, "added_at", dateTime, notNull, "", "")                  \
  C(contentPreview, "content_preview", text, nullable, "", "")       \
  CORVANE_REVISION_COLUMNS(C)

// The chats about a node and about a whole map share every column but the node.
#define CORVANE_CHAT_MESSAGE_BODY(C) \
  C(role, "role", text, notNull, "", "")                         \
  C(content, "content", text, notNull, "", "")                   \
  C(contentHtml, "content_html", text, nullable, "", "")         \
  C(modelName, "model_name", text, nullable, "", "")             \
  C(rawPrompt, "raw_prompt", text, nullable, "", "")             \
  C(rawResponse, "raw_response", text, nullable, "", "")         \
  C(createdAt, "created_at", dateTime, notNull, "", "")

// Deleting either the map or the node removes the messages. The body columns that upgradeSchema
// adds later (model_name, content_html, raw_prompt and raw_response) are nullable, which lets them
// be added to a table that already holds messages; a new notNull column would need a default.
#define CORVANE_NODE_CHAT_MESSAGES_COLUMNS(C)                    \
  C(id, "id", text, notNull, "", "")                             \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)         \
  C(nodeId, "node_id", text, notNull, "", CORVANE_NODE_REF)      \
  CORVANE_CHAT_MESSAGE_BODY(C)                                   \
  CORVANE_REVISION_COLUMNS(C)

// A column added to the shared body changes both chat tables, so its upgrade step has to cover
// both, as the loop of the version 8 step does for raw_prompt and raw_response.
#define CORVANE_MAP_CHAT_MESSAGES_COLUMNS(C)                     \
  C(id, "id", text, notNull, "", "")                             \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)         \
  CORVANE_CHAT_MESSAGE_BODY(C)                                   \
  CORVANE_REVISION_COLUMNS(C)

// There is no id: a row is found by provider_id and credential_key together, so one provider can
// have several entries. With neither a map nor a revision stamp, the table stays out of
// kSyncedTables and so out of share files. All four columns are required on insert.
#define CORVANE_PROVIDER_CREDENTIALS_COLUMNS(C)                 \
  C(providerId, "provider_id", text, notNull, "", "")           \
  C(credentialKey, "credential_key", text, notNull, "", "")     \
  C(value, "value", text, notNull, "", "")                      \
  C(updatedAt, "updated_at", dateTime, notNull, "", "")

// The field targetTable maps to the column table_name: C++ code uses the first, SQL the second.
// The revision columns are spelled out instead of taken from CORVANE_REVISION_COLUMNS because they
// must not be NULL here and ext_json is not wanted. The rows refer to their map, so they disappear
// when the map row itself is deleted.
#define CORVANE_DELETIONS_COLUMNS(C)                        \
  C(id, "id", text, notNull, "", "")                        \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)    \
  C(targetTable, "table_name", text, notNull, "", "")       \
  C(originId, "origin_id", text, notNull, "", "")           \
  C(revAuthor, "rev_author", text, notNull, "", "")         \
  C(revCounter, "rev_counter", integer, notNull, "", "")    \
  C(deletedAt, "deleted_at", dateTime, notNull, "", "")

// The key is the id alone, so this list does not limit a map to one row per peer_participant_id.
// No column has a default, so an insert must name all five.
#define CORVANE_SYNC_PEERS_COLUMNS(C)                                 \
  C(id, "id", text, notNull, "", "")                                  \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)              \
  C(peerParticipantId, "peer_participant_id", text, notNull, "", "")  \
  C(lastSyncedAt, "last_synced_at", dateTime, notNull, "", "")        \
  C(peerVectorJson, "peer_vector_json", text, notNull, "", "")

// One row for each pair of map and participant. The back-fill's ON CONFLICT(map_id,
// participant_id) depends on that pair being the key, since SQLite accepts such a target only when
// a unique constraint matches it.
#define CORVANE_MAP_VERSION_VECTORS_COLUMNS(C)                  \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)        \
  C(participantId, "participant_id", text, notNull, "", "")     \
  C(maxCounter, "max_counter", integer, notNull, "", "")

// Keyed by map and sheet, so saving a view again has to replace the row rather than add one.
// sheet_id has no reference: deleting a sheet alone leaves its view state, deleting the map
// removes it. The table is not a synced one.
#define CORVANE_MAP_VIEW_STATES_COLUMNS(C)                 \
  C(mapId, "map_id", text, notNull, "", CORVANE_MAP_REF)   \
  C(sheetId, "sheet_id", text, notNull, "", "")            \
  C(scale, "scale", real, notNull, "", "")                 \
  C(centreDx, "centre_dx", real, notNull, "", "")          \
  C(centreDy, "centre_dy", real, notNull, "", "")          \
  C(savedAt, "saved_at", dateTime, notNull, "", "")

// The analysis journal keeps times as integer milliseconds (the *_ms columns), not date-times.
#define CORVANE_ANALYSIS_RUNS_COLUMNS(C)                                         \
  C(id, "id", text, notNull, "", "")                                             \
  C(mapId, "map_id", text, notNull, "", "")                                      \
  C(sheetId, "sheet_id", text, nullable, "", "")                                 \
  C(rootPath, "root_path", text, notNull, "", "")                                \
  C(perspective, "perspective", text, notNull, "", "")                           \
  C(modelId, "model_id", text, notNull, "", "")                                  \
  C(language, "language", text, nullable, "", "")                                \
  C(maxLevel, "max_level", integer, notNull, "", "")                             \
  C(limitsJson, "limits_json", text, nullable, "", "")                           \
  C(state, "state", text, notNull, "", "")                                       \
  C(complete, "complete", boolean, notNull, "0", CORVANE_BOOL_CHECK("complete")) \
  C(failure, "failure", text, nullable, "", "")                                  \
  C(stopReason, "stop_reason", text, nullable, "", "")                           \
  C(digest, "digest", text, notNull, "''", "")                                   \
  C(level, "level", integer, notNull, "0", "")                                   \
  C(bytesRead, "bytes_read", integer, notNull, "0", "")                          \
  C(requests, "requests", integer, notNull, "0", "")                             \
  C(nodeCount, "node_count", integer, notNull, "0", "")                          \
  C(startedAtMs, "started_at_ms", integer, notNull, "", "")                      \
  C(updatedAtMs, "updated_at_ms", integer, notNull, "", "")                      \
  C(endedAtMs, "ended_at_ms", integer, nullable, "", "")

// Keyed by run_id and node_key, so the same node_key can occur in several runs. run_id has no
// reference, hence deleting a run does not cascade to these rows. The counters start at 0 and
// evidence_json at '[]', an empty JSON array, so an insert that leaves them out still stores
// values that can be counted and parsed. evidence_stamps_json has no such default and is NULL when
// left out.
#define CORVANE_ANALYSIS_RUN_NODES_COLUMNS(C)                                 \
  C(runId, "run_id", text, notNull, "", "")                                   \
  C(nodeKey, "node_key", text, notNull, "", "")                               \
  C(position, "position", integer, notNull, "", "")                           \
  C(parentKey, "parent_key", text, nullable, "", "")                          \
  C(kind, "kind", text, notNull, "", "")                                      \
  C(title, "title", text, notNull, "", "")                                    \
  C(detail, "detail", text, notNull, "''", "")                                \
  C(level, "level", integer, notNull, "", "")                                 \
  C(status, "status", text, notNull, "", "")                                  \
  C(attempts, "attempts", integer, notNull, "0", "")                          \
  C(failure, "failure", text, nullable, "", "")                               \
  C(leafReason, "leaf_reason", text, notNull, "''", "")                       \
  C(droppedChildren, "dropped_children", integer, notNull, "0", "")           \
  C(evidenceJson, "evidence_json", text, notNull, "'[]'", "")                 \
  C(evidenceStampsJson, "evidence_stamps_json", text, nullable, "", "")       \
  C(bytesRead, "bytes_read", integer, notNull, "0", "")                       \
  C(mapNodeId, "map_node_id", text, nullable, "", "")

// The key is declared in the column constraint because SQLite allows AUTOINCREMENT only directly
// on an INTEGER PRIMARY KEY column. The key list of the table is therefore empty, and
// TableObject::primaryKey looks for the words PRIMARY KEY at the start of this text. With
// AUTOINCREMENT a number is not used again after its row is deleted, so seq keeps the order of
// insertion.
#define CORVANE_ANALYSIS_RUN_EVENTS_COLUMNS(C)                                   \
  C(seq, "seq", integer, notNull, "", "PRIMARY KEY AUTOINCREMENT")               \
  C(runId, "run_id", text, notNull, "", "")                                      \
  C(kind, "kind", text, notNull, "", "")                                         \
  C(payloadJson, "payload_json", text, notNull, "", "")                          \
  C(atMs, "at_ms", integer, notNull, "", "")
