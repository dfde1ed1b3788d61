/*
 * Drives the node research panel end to end from the map editor: a question asked there passes
 * through the session and the job registry to a scripted model, and the finished note lands in the
 * database. The fixture's constructor stores the map and wires the AI services, and a test scripts
 * the model's replies before the action that uses them. Whether `catalogue` is set picks the path:
 * empty means no tools and papers looked up in the dataset, while useTools fills it and brings in
 * the tool calls. Results are read from the panel's widgets, the requests the server recorded and
 * the stored rows.
 */
#include "ai/map/extend/extend_replies.h"
#include "ai/map/research/research_session.h"
#include "ai/map/ui/node_research_panel.h"
#include "ai/map/ui/reply_text_view.h"
#include "ai/providers/agent/article_agent.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "app/log/fire_and_forget.h"
#include "articles/corpus/article_corpus.h"
#include "articles/corpus/corpus_store.h"
#include "articles/grounding/grounding_service.h"
#include "articles/grounding/search_terms_request.h"
#include "articles/ui/sources_list.h"
#include "dataset_builder.h"
#include "loopback_corpus_options.h"
#include "editor/editors/ui/node_properties_panel.h"
#include "editor/screen/ui/menu_entry.h"
#include "editor/screen/ui/node_context_menu.h"
#include "map_editor_screen_fixture.h"
#include "settings/ai_settings_source.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"
#include "view/ui/canvas/map_canvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Lives at namespace scope because the lookup made in useTools keeps its address and is called
// after that method has returned.
const ModelFamilyProfile kTextProtocol(AgentProtocol::textProtocol, ModelFamilyProfile::OutputTokens::longAnswers,
                                       ModelFamilyProfile::Extras::none);

Json paper(const std::string& id, const std::string& title) {
  return {{"id", id}, {"title", title}, {"url", "https://arxiv.org/abs/" + id}};
}

// Makes a tool that ignores its arguments and answers with the same papers on every run, passing
// their ids beside the JSON. `papers` lives in the closure and not in the coroutine frame, so a
// co_await added before its last use would require the closure to outlive the run.
ToolBehaviour returning(Json papers) {
  return [papers](Json, ToolRunContext) -> QCoro::Task<ToolResult> {
    QStringList ids;
    for (const Json& entry : papers) ids << QString::fromStdString(entry.at("id").get<std::string>());
    co_return ToolSuccess{Json{{"papers", papers}}, ids};
  };
}

// The body of a chat completion that is not streamed: `choices` is an array of one object, whose
// `message` holds the role and the text. The depth of the braces is what makes it an array, so
// keep it when editing.
QByteArray termsReply(const QString& text) {
  return QByteArray::fromStdString(Json{{"choices", {{{"message", {{"role", "assistant"}, {"content", text.toStdString()}}}}}}}.dump());
}

// The way the model calls tools: `none` leaves it unproven, `native` sends structured calls, and
// `text` writes the calls into the reply itself.
enum class Tools { none, native, text };

// The real editor over map "rs" (a root and the node "q" to research), with its AI services aimed
// at a scripted model on loopback: the real article agent over arXiv tools that return papers,
// and the real grounding over a test-built dataset on the loopback TLS service.
class ResearchFromEditorTest : public MapEditorScreenFixture {
 protected:
  ResearchFromEditorTest() {
    MapNode root = node("root", std::nullopt, 0, 0, "rs", "s");
    root.text = QStringLiteral("Quantum computing");
    MapNode asked = node("q", "root", 200, 0, "rs", "s");
    asked.text = QStringLiteral("Surface codes");
    // Has the same text as "q", so the tool test can ask the same question twice, each time on a
    // node that has no note yet.
    MapNode again = node("q2", "root", 200, 120, "rs", "s");
    again.text = QStringLiteral("Surface codes");
    insertMap("rs", "s", {root, asked, again});

    // This paper's id differs from the ids the tools return, so the sources of a note tell whether
    // it came from the dataset or from the tools.
    builder.add({"2409.00001", "Surface codes on a torus", {"quant-ph"}, "2024-09-01", "A. Author", "Codes.", std::nullopt, nullptr});
    builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("surface"), 250}, {QStringLiteral("codes"), 250}});
    builder.serve(dataServer);

    listOwnModel(model);
    settings.set(model.settings().copyWith({.loaded = true}));
    // The first title holds an ampersand and bold tags, so the tool test can check that a paper's
    // title is escaped when it is written into the note.
    tools->offered = {recordingTool("arxiv_search_papers", calls, returning({paper("2401.00001", "Codes & <b>bounds</b>")})),
                      recordingTool("arxiv_get_papers", calls, returning({paper("2401.00002", "Decoders")}))};
    // The tools serve only a model the catalogue proves.
    tools->serves = false;
    registry->add(tools);

    auto services = std::make_shared<ExtendAiServices>();
    services->settings = &settings;
    services->jobs = &jobs;
    // Reads `catalogue` when a client is asked for, not when the services are wired, so a useTools
    // call made after construction still takes effect. The article agent below does the same.
    services->client = [this] { return model.client(catalogue); };
    services->articleAgent = [this](QString system, QList<ChatMessage> messages, AiSettings s, std::shared_ptr<CancelToken> cancel,
                                    bool insist, AgentEventListener listener) {
      return runArticleAgent({model.client(catalogue), registry}, std::move(system), std::move(messages), std::move(s),
                             std::move(cancel), insist, std::move(listener));
    };
    services->groundQuestion = [this](QList<WeightedText> texts, GroundingFocus focus) {
      return grounding().groundInArticles(std::move(texts), std::move(focus));
    };
    // Counted here so that a test can wait until opening the panel has really started its lookup.
    services->lookUpEarly = [this](QList<WeightedText> texts, GroundingFocus focus) {
      ++earlyLookups;
      return grounding().lookUpEarly(std::move(texts), std::move(focus));
    };
    ai = services;
  }
  // Runs while all members still exist. A null `grounding_` means that no lookup was ever asked
  // for, so there is nothing to wait for.
  ~ResearchFromEditorTest() override {
    // The early lookups run on over this fixture's servers: they end before it goes.
    if (grounding_) waitUntil([&] { return grounding_->inFlightCount() == 0; });
  }

  // Built on first use and then kept, so the early lookup and a later Ask go to the same service;
  // with a new one for each call, Ask could not pick up what the early lookup found.
  GroundingService& grounding() {
    if (!grounding_) {
      store = awaitTask(CorpusStore::create(loopbackCorpusOptions(data.path(), dataServer)));
      std::shared_ptr<AiClient> client = model.client();
      // `toolsUsable` looks at `catalogue` on each call, so a service built before useTools still
      // notices the change. `recordTopicHits` does nothing, so topic hits leave no trace in these
      // tests.
      grounding_ = std::make_unique<GroundingService>(GroundingService::Parts{
          .enabled = [] { return true; },
          .toolsUsable = [this] { return bool(catalogue); },
          .openCorpus = [this] { return CorpusDataset(store).open(); },
          .recordTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
          .blockFormat = [] { return PaperBlockFormat::list; },
          .searchTerms = [client](SearchTermsRequest request) { return requestSearchTerms(client, std::move(request)); }});
    }
    return *grounding_;
  }
  // Makes the model one that the catalogue proves. Call it before opening the panel; a second call
  // switches between native and text, but `none` returns at once and does not undo an earlier
  // call.
  void useTools(Tools kind) {
    if (kind == Tools::none) return;
    tools->serves = true;
    model.provider = kind == Tools::text ? QStringLiteral("lmstudio") : QStringLiteral("openai");
    // Set again because the provider has just changed and the constructor took its settings from
    // the model before that.
    settings.set(model.settings().copyWith({.loaded = true}));
    const ModelFamilyProfile* profile = kind == Tools::text ? &kTextProtocol : nullptr;
    // Proves whatever runtime and model id it is asked about by echoing both back, so it does not
    // depend on the scripted model's name. Only the text kind replaces the default profile.
    catalogue = [profile](const QString& runtime, const QString& id) -> std::optional<RecommendedModel> {
      RecommendedModel proven{.standing = ToolCallingSupport::proven, .modelId = id, .runtime = runtime,
                              .replyBudget = std::chrono::seconds(60)};
      if (profile) proven.profile = profile;
      return proven;
    };
  }

  // Emits the canvas's own signal in place of a right click, then presses the menu entry. ASSERT
  // macros cannot be used in a function that returns a value, so each EXPECT is followed by a null
  // check that returns early.
  NodeResearchPanel* openFromNodeMenu(const QString& nodeId = QStringLiteral("q")) {
    emit page().canvas()->contextMenuRequested(nodeId, page().mapToGlobal(QPoint(200, 200)));
    settle();
    auto* menu = page().findChild<NodeContextMenu*>();
    EXPECT_TRUE(menu);
    if (!menu) return nullptr;
    auto* item = menu->findChild<MenuEntryItem*>("ai_note");
    EXPECT_TRUE(item && item->isEnabled());
    if (!item) return nullptr;
    item->click();
    settle();
    return panel();
  }
  // Looks the panel up afresh on each call and skips hidden ones, so a panel that is closed but
  // not yet deleted does not count as open.
  NodeResearchPanel* panel() const {
    for (auto* shown : stack->findChildren<NodeResearchPanel*>())
      if (shown->isVisible()) return shown;
    return nullptr;
  }
  // Null when no panel is shown or when it has no such child, so tests use it both to reach a
  // widget and to check that it exists. It does not look at whether the child is visible.
  template <typename T = QWidget>
  T* inPanel(const QString& name) const {
    return panel() ? panel()->findChild<T*>(name) : nullptr;
  }
  // A missing label reads as an empty string, so it shows up as a failed comparison and not as a
  // crash.
  QString label(const QString& name) const {
    auto* shown = inPanel<QLabel>(name);
    return shown ? shown->text() : QString();
  }
  void clickAsk() {
    inPanel<QPushButton>("node-research-ask-button")->click();
    settle();
  }
  // Tries to take the model for a chat job; a grant shows that the research job has let go of it.
  // The result is a local, so the fixture itself keeps no grant.
  bool anotherJobGetsTheModel() {
    AiJobAcquireResult other = jobs.acquire(AiActivityKind::chat, "rs", "other");
    return std::holds_alternative<AiJobGranted>(other);
  }
  // Notes are requested as a stream and search terms are not, so the stream flag in the body tells
  // the two apart. The match is on raw text without a space after the colon, which holds for
  // compact JSON. Each comparison adds 0 or 1.
  int streamedRequests() const {
    int n = 0;
    for (const auto& request : model.server.requests())
      n += request.path == model.path() && request.body.contains("\"stream\":true");
    return n;
  }
  // Counts every request to the model's path that lacks the stream flag, so any other plain
  // request would be counted here too.
  int termsRequests() const {
    int n = 0;
    for (const auto& request : model.server.requests())
      n += request.path == model.path() && !request.body.contains("\"stream\":true");
    return n;
  }
  QString noteOf(const QString& id) { return stored(id).noteHtml.value_or(QString()); }

  ScriptedModel model{QStringLiteral("openai")};
  AiSettingsSource settings;
  AiJobRegistry jobs;
  // Empty until useTools fills it; while empty, no model counts as proven.
  RecommendedModelLookup catalogue;
  std::shared_ptr<ToolCalls> calls = std::make_shared<ToolCalls>();
  std::shared_ptr<RecordingToolSet> tools = std::make_shared<RecordingToolSet>();
  std::shared_ptr<ToolSetRegistry> registry = std::make_shared<ToolSetRegistry>();
  QTemporaryDir data;
  LoopbackHttpServer dataServer{true};
  DatasetBuilder builder;
  std::shared_ptr<CorpusStore> store;
  // Declared after the folder, the dataset server and the store, so it is destroyed before them.
  std::unique_ptr<GroundingService> grounding_;
  int earlyLookups = 0;
};

// Opening the panel costs one terms request and Ask must not add a second, so the terms count
// stays at 1 while one streamed request is made. The node has no note yet, so the reply is saved
// without a question.
TEST_F(ResearchFromEditorTest, AnUnprovenModelSendsNoToolsAndSavesAtOnceReusingTheEarlyLookup) {
  // The early lookup's terms request, then the note split in odd places.
  model.server.script(model.path(), {CannedResponse{.contentType = "application/json", .body = termsReply("node: surface codes")}});
  open(QStringLiteral("rs"));
  ASSERT_TRUE(openFromNodeMenu());
  EXPECT_EQ(label("node-research-status"), "AI note");
  EXPECT_EQ(label("node-research-empty"), "Ask a question to generate a note\nfor this node.");
  EXPECT_EQ(inPanel<QLineEdit>("node-research-question")->text(), "Tell me about \"Surface codes\"");
  // The terms request and the note go to the same path, so the terms request must have arrived
  // before the note is scripted; otherwise it could use up the wrong reply.
  ASSERT_TRUE(waitUntil([&] { return earlyLookups == 1 && termsRequests() == 1; }));
  model.script({openAiText(QStringLiteral("Surface codes protect qubits (arXiv:2409.00001); see <i>Kitaev</i>."))}, 5);
  clickAsk();
  ASSERT_TRUE(waitUntil([&] { return panel() && panel()->session().state().saved; }));
  settle();
  EXPECT_EQ(termsRequests(), 1);  // Ask picked up the early lookup
  EXPECT_EQ(streamedRequests(), 1);
  // The last request is the one for the note. Its second message has to name the dataset's paper,
  // which shows that the lookup's result reached the prompt.
  const Json body = model.body(model.requestCount() - 1);
  EXPECT_FALSE(body.contains("tools"));
  EXPECT_TRUE(QString::fromStdString(body.at("messages").at(1).at("content").get<std::string>()).contains("2409.00001"));
  // The italic tags of the reply are gone but their text stays. The reply gave only the paper's
  // id, so the title in the Sources entry has to come from the dataset.
  EXPECT_EQ(noteOf("q"), QStringLiteral("<p>Surface codes protect qubits (arXiv:2409.00001); see Kitaev.</p>\n<p><b>Sources</b></p>\n"
                                        "<p><a href=\"https://arxiv.org/abs/2409.00001\">Surface codes on a torus</a> (arXiv:2409.00001)</p>"));
  ASSERT_EQ(history("rs").undoList().size(), 1);
  EXPECT_EQ(history("rs").nextUndoLabel(), QStringLiteral("Update note"));
  EXPECT_EQ(count("ai_contributions"), 1);
  // The editor reloaded the map and the panel follows the row.
  ASSERT_TRUE(waitUntil([&] {
    // A node missing from the shown list gives false, so the wait simply goes on until the reload
    // is done.
    for (const MapNode& shown : page().shownNodes())
      if (shown.id == QLatin1String("q")) return shown.noteHtml == noteOf("q");
    return false;
  }));
  EXPECT_EQ(label("node-research-status"), "Saved as note");
  EXPECT_EQ(label("node-research-strip"), "Saved as note");
  EXPECT_EQ(label("node-research-model-chip"), "m");
  ASSERT_TRUE(inPanel<SourcesList>("research_sources"));
  EXPECT_EQ(inPanel<SourcesList>("research_sources")->sources().size(), 1);
  EXPECT_TRUE(anotherJobGetsTheModel());
}

// The node already has a note, so a finished reply waits for a choice. The first round keeps the
// old note and the second replaces it.
TEST_F(ResearchFromEditorTest, ANotedNodeFromThePropertiesPanelIsReviewedKeptThenReplaced) {
  // The ampersand is escaped twice to show that the panel decodes the note exactly once: the
  // expected reply below still holds one entity, while a second decoding would leave a bare
  // ampersand.
  db().execute("UPDATE nodes SET note_html = '<p>Old &amp;amp; note</p>' WHERE id = 'q'");
  // The row was changed by plain SQL, so whatever `documents` holds for the map has to be dropped
  // before the editor opens it.
  documents.invalidate("rs");
  open(QStringLiteral("rs"));
  ASSERT_TRUE(page().urlLauncher());
  // Started without awaiting its result, because the test itself has to press a button in the
  // panel this opens.
  fireAndForget(page().nodeActions().properties(stored("q")));
  settle();
  auto* properties = stack->findChild<NodePropertiesPanel*>();
  ASSERT_TRUE(properties);
  properties->findChild<QToolButton*>("node-properties-ai-research-button")->click();
  ASSERT_TRUE(waitUntil([&] { return panel() != nullptr; }));
  // Deleted and hidden both count as closed, since deletion may come later than hiding.
  EXPECT_FALSE(stack->findChild<NodePropertiesPanel*>() && stack->findChild<NodePropertiesPanel*>()->isVisible());
  EXPECT_EQ(label("node-research-status"), "Existing note");
  EXPECT_EQ(label("node-research-strip"), "Showing existing note — Ask to replace");
  ASSERT_TRUE(inPanel("node-research-existing-note"));
  EXPECT_EQ(panel()->session().state().reply, "Old &amp; note");

  model.script({openAiText("A better note.")});
  clickAsk();
  ASSERT_TRUE(waitUntil([&] { return inPanel("node-research-replace-confirm") != nullptr; }));
  EXPECT_EQ(label("node-research-status"), "Reply ready — review or replace the existing note.");
  inPanel<QPushButton>("node-research-keep-existing-button")->click();
  settle();
  EXPECT_TRUE(inPanel("node-research-existing-note"));
  EXPECT_EQ(noteOf("q"), "<p>Old &amp;amp; note</p>");

  // The first reply was used up by the round that kept the old note, so the second Ask needs its
  // own.
  model.script({openAiText("A better note.")});
  clickAsk();
  ASSERT_TRUE(waitUntil([&] { return inPanel("node-research-replace-note-button") != nullptr; }));
  inPanel<QPushButton>("node-research-replace-note-button")->click();
  ASSERT_TRUE(waitUntil([&] { return panel()->session().state().saved; }));
  EXPECT_TRUE(noteOf("q").startsWith("<p>A better note.</p>")) << noteOf("q").toStdString();
  // One row after two replies: the round that kept the old note recorded nothing.
  EXPECT_EQ(count("ai_contributions"), 1);
  EXPECT_TRUE(anotherJobGetsTheModel());
}

// Plays the same conversation with native calls and with calls written as text: search, fetch,
// then an answer that cites three papers. Only the two papers returned by the tools may stay in
// the note.
TEST_F(ResearchFromEditorTest, TheToolPathNativeAndTextShowsEachToolAndKeepsOnlyReturnedPapers) {
  open(QStringLiteral("rs"));
  for (const Tools kind : {Tools::native, Tools::text}) {
    SCOPED_TRACE(kind == Tools::native ? "native" : "text");
    // By the second pass "q" has a note, and a reply for it would wait for a confirmation and not
    // be saved at once, so the text pass uses "q2".
    const QString nodeId = kind == Tools::native ? QStringLiteral("q") : QStringLiteral("q2");
    useTools(kind);
    // No tool returns 2999.00001, so its citation has to disappear from the note.
    const QString answer = QStringLiteral("Codes help (arXiv:2401.00001), decoders too (arXiv:2401.00002), not (arXiv:2999.00001).");
    if (kind == Tools::native) {
      model.script({openAiCalls({"arxiv_search_papers"}, Json{{"query", "surface codes"}}),
                    openAiCalls({"arxiv_get_papers"}, Json{{"ids", {"2401.00002"}}}), openAiText(answer)},
                   9);
    } else {
      // The first reply mixes prose with a call, so the panel has to show the one without ever
      // showing the marks of the other.
      model.script({openAiText(R"(Looking. <tool_call>{"name": "arxiv_search_papers", "arguments": {"query": "surface"}}</tool_call>)"),
                    openAiText(R"(<tool_call>{"name": "arxiv_get_papers", "arguments": {"ids": ["2401.00002"]}}</tool_call>)"),
                    openAiText(answer)},
                   9);
    }
    ASSERT_TRUE(openFromNodeMenu(nodeId));
    QStringList statuses;
    QString streamedSeen;
    // Samples the panel at each change because a status may be gone by the time a wait looks.
    // Equal neighbours are folded into one, and the reply texts are appended, so a tool mark shown
    // for a single step is still caught below.
    QObject::connect(&panel()->session(), &ResearchSession::changed, panel(), [&, shown = panel()] {
      const QString status = shown->findChild<QLabel*>("node-research-status")->text();
      if (statuses.isEmpty() || statuses.last() != status) statuses << status;
      streamedSeen += shown->replyView()->reply();
    });
    QObject::connect(&panel()->session(), &ResearchSession::replyDelta, panel(),
                     [&, shown = panel()](const QString&) { streamedSeen += shown->replyView()->reply(); });
    clickAsk();
    ASSERT_TRUE(waitUntil([&] { return panel() && panel()->session().state().saved; }));
    settle();
    EXPECT_TRUE(statuses.contains("Reading arXiv: search papers…")) << statuses.join('|').toStdString();
    EXPECT_TRUE(statuses.contains("Reading arXiv: get papers…")) << statuses.join('|').toStdString();
    // indexOf gives -1 for a missing status, which would pass as the earlier one, so this needs
    // the two checks above.
    EXPECT_LT(statuses.indexOf("Reading arXiv: search papers…"), statuses.indexOf("Reading arXiv: get papers…"));
    EXPECT_FALSE(streamedSeen.contains("<tool") || streamedSeen.contains("tool_call")) << streamedSeen.toStdString();
    const QString note = noteOf(nodeId);
    EXPECT_TRUE(note.contains("(arXiv:2401.00001)"));
    EXPECT_FALSE(note.contains("2999.00001"));
    EXPECT_FALSE(note.contains("tool_call"));
    EXPECT_TRUE(note.contains("Codes &amp; &lt;b&gt;bounds&lt;/b&gt;"));
    ASSERT_TRUE(inPanel<SourcesList>("research_sources"));
    QStringList ids;
    for (const PaperSource& source : inPanel<SourcesList>("research_sources")->sources()) ids << source.arxivId;
    EXPECT_EQ(ids, (QStringList{"2401.00001", "2401.00002"}));
    EXPECT_TRUE(anotherJobGetsTheModel());
    // Closed before the next pass, so that panel() then finds the new panel and not this one.
    inPanel<QToolButton>("dialog_close")->click();
    settle();
  }
}

// Closing the panel in the middle of a reply has to cancel the request, free the model and leave
// the database untouched.
TEST_F(ResearchFromEditorTest, ClosingMidStreamClosesTheConnectionAndWritesNothing) {
  model.server.script(model.path(), {CannedResponse{.contentType = "application/json", .body = termsReply("node: surface codes")}});
  open(QStringLiteral("rs"));
  ASSERT_TRUE(openFromNodeMenu());
  ASSERT_TRUE(waitUntil([&] { return termsRequests() == 1; }));
  // Scripted only once the terms request is in, so the held stream goes to the note. The stream
  // stays unfinished, which keeps the panel in its waiting state for the checks below.
  holdAfterFirstPiece(model);
  // Taken before Ask, so that only connections dropped from here on count.
  const int closes = model.server.earlyCloses();
  clickAsk();
  ASSERT_TRUE(waitUntil([&] { return panel() && !panel()->replyView()->reply().isEmpty(); }));
  EXPECT_TRUE(inPanel("ai-waiting-row"));
  EXPECT_TRUE(panel()->replyView()->isVisible());
  EXPECT_EQ(label("node-research-status"), "Generating reply from LLM…");
  EXPECT_EQ(inPanel<QPushButton>("node-research-ask-button")->text(), "Asking…");
  inPanel<QToolButton>("dialog_close")->click();
  settle();
  EXPECT_FALSE(panel());
  EXPECT_TRUE(waitUntil([&] { return model.server.earlyCloses() > closes; }));
  // Waited for and not checked at once, since the cancelled job may need some turns of the event
  // loop to let go of the model.
  EXPECT_TRUE(waitUntil([&] { return anotherJobGetsTheModel(); }));
  EXPECT_TRUE(noteOf("q").isEmpty());
  EXPECT_EQ(count("ai_contributions"), 0);
}

} // namespace
} // namespace corvane::test
