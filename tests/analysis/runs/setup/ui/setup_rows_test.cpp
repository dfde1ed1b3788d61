/*
 * Checks the rows of the analysis set-up form by building each widget on its own, feeding it
 * through its setters and reading back what a user would see, click or hear. Parts of a widget are
 * found by object name through child(), and boxOf() puts their positions into the root widget's
 * coordinates so they can be compared. Clicks are observed through the callback given to the
 * constructor, which mostly just records what was asked for. Spoken changes are counted per widget
 * with AccessibleAlerts. The application's palette is state shared by all tests, so the test that
 * changes it puts it back at its end.
 */
#include "analysis/runs/formats/run_estimate.h"
#include "analysis/runs/setup/depth_texts.h"
#include "analysis/runs/setup/lens_texts.h"
#include "analysis/runs/setup/ui/analysis_model_row.h"
#include "analysis/runs/setup/ui/depth_chooser.h"
#include "analysis/runs/setup/ui/lens_chooser.h"
#include "analysis/runs/setup/ui/lens_option_row.h"
#include "analysis/runs/setup/ui/map_language_field.h"
#include "analysis/runs/setup/ui/model_provisioning_card.h"
#include "analysis/runs/setup/ui/run_estimate_line.h"
#include "analysis/runs/setup/ui/tone_label.h"
#include "runtimes/ui/runtime_setup_panel.h"
#include "app/frame/buttons.h"
#include "app/frame/plain_text.h"
#include "app/ui/theme.h"
#include "support/accessible_alerts.h"
#include "support/loaded_ai_settings.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScrollArea>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Presence = AnalysisModelPresence;
using test::loadedAiSettings;

// Searches the whole tree below `root`, not just direct children. The result is null when no
// descendant has both this name and type T.
template <typename T = QWidget>
T* child(const QWidget& root, const QString& key) {
  return root.findChild<T*>(key);
}

// isVisibleTo() asks whether the widget would be visible if `root` were, so this also works before
// root.show(), and a hidden parent in between counts as hidden. A name that is not found counts as
// not shown.
bool shown(const QWidget& root, const QString& key) {
  const QWidget* widget = child(root, key);
  return widget && widget->isVisibleTo(&root);
}

// Mapping to the root makes boxes comparable even when the widgets have different parents. The
// right() and bottom() of a QRect are its last pixels inside, which is why the tests add 1 before
// adding a gap.
QRect boxOf(const QWidget& root, const QWidget* widget) { return {widget->mapTo(&root, QPoint()), widget->size()}; }

TEST(LensChooser, TwoByTwoFromFourHundredEightyPixelsAndOneColumnBelow) {
  // 480 and 479 pin the switch to the pixel; 688 and 360 lie well to either side of it.
  for (const auto& [width, twoColumns] : {std::pair{480, true}, std::pair{479, false}, std::pair{688, true}, std::pair{360, false}}) {
    SCOPED_TRACE(width);
    LensChooser chooser(AnalysisLens::architecture, {});
    chooser.resize(width, 400);
    chooser.show();
    // The height depends on the number of columns, so it is asked for again at the width under
    // test, replacing the provisional 400.
    chooser.resize(width, chooser.heightForWidth(width));
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser.isTwoColumns(), twoColumns);
    QList<QRect> boxes;
    // The boxes follow the order of lensTable(), and the indexes below rely on it: 0 architecture,
    // 1 features, 2 data model, 3 tech stack.
    for (const LensInfo& info : lensTable()) boxes << boxOf(chooser, child(chooser, lensOptionKey(info.lens)));
    if (twoColumns) {
      EXPECT_EQ(boxes[0].top(), boxes[1].top()) << "architecture beside features";
      EXPECT_EQ(boxes[2].top(), boxes[3].top()) << "data model beside tech stack";
      // With a box from 0 to 59, bottom() + 1 is 60 and the next row starts at 68, after the gap
      // of 8.
      EXPECT_EQ(boxes[2].top(), boxes[0].bottom() + 1 + 8);
      EXPECT_EQ(boxes[1].left(), boxes[0].right() + 1 + 8);
      // At 480 each cell gets (480 - 8) / 2 = 236 pixels. The allowance of one pixel is for widths
      // that do not halve evenly.
      EXPECT_LE(std::abs(boxes[0].width() - boxes[1].width()), 1) << "each cell half the width";
      // The right edge is the last pixel inside, 479 at a width of 480, so the cells fill the
      // chooser completely.
      EXPECT_EQ(boxes[1].right(), width - 1);
    } else {
      for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(boxes[i].left(), 0);
        EXPECT_EQ(boxes[i].top(), boxes[i - 1].bottom() + 1 + 8);
        EXPECT_EQ(boxes[i].width(), width);
      }
    }
  }
}

TEST(LensChooser, InAScrollingBodyTheRowsBelowMoveWhenTheColumnsChange) {
  for (int width : {400, 640}) {
    SCOPED_TRACE(width);
    QScrollArea scroll;
    // Lets the body follow the width of the viewport. The chooser gets that width less the
    // layout's margins, so 400 and 640 are kept well away from the switch at 480.
    scroll.setWidgetResizable(true);
    scroll.setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* chooser = new LensChooser(AnalysisLens::architecture, {});
    column->addWidget(chooser);
    auto* below = new QLabel(QStringLiteral("below"));
    column->addWidget(below);
    // Takes up the spare height, so the label stays directly under the chooser.
    column->addStretch(1);
    scroll.setWidget(body);
    scroll.resize(width, 300);
    scroll.show();
    // The condition is never true, so this just lets 50 ms of events pass while the layout settles
    // at its new width.
    test::waitUntil([&] { return false; }, std::chrono::milliseconds(50));
    const QWidget* last = child(*chooser, lensOptionKey(AnalysisLens::techstack));
    EXPECT_EQ(chooser->isTwoColumns(), width == 640);
    // Tech stack is the last option in both arrangements. If the layout kept a height from the
    // other number of columns, the label would start above the end of this option.
    EXPECT_GE(below->mapTo(body, QPoint()).y(), last->mapTo(body, QPoint()).y() + last->height());
  }
}

TEST(LensChooser, ATapAsksForItsLensAndTheShownLensIsTheGivenOne) {
  std::vector<AnalysisLens> asked;
  LensChooser chooser(AnalysisLens::architecture, [&](AnalysisLens lens) { asked.push_back(lens); });
  chooser.resize(560, chooser.heightForWidth(560));
  chooser.show();
  auto* features = child<LensOptionRow>(chooser, QStringLiteral("ca_lens_features"));
  QTest::mouseClick(features, Qt::LeftButton);
  EXPECT_EQ(asked, std::vector<AnalysisLens>{AnalysisLens::features});
  // A click only reports the wish. The chooser goes on showing the old lens until its owner calls
  // setLens(), which also takes the mark off the one before.
  EXPECT_FALSE(features->selected());
  chooser.setLens(AnalysisLens::features);
  EXPECT_TRUE(features->selected());
  EXPECT_FALSE(child<LensOptionRow>(chooser, QStringLiteral("ca_lens_architecture"))->selected());
}

TEST(DepthChooser, UnderTheFourLensesEveryDepthCanBeChosenAndNoNoteShows) {
  for (const LensInfo& lens : lensTable()) {
    SCOPED_TRACE(lens.label.toStdString());
    DepthChooser chooser({});
    chooser.setValues(lens.lens, AnalysisDepth::deep);
    chooser.show();
    for (AnalysisDepth depth : kAnalysisDepths) {
      // The object name is built from the label in lower case, so Overview is looked up as
      // ca_depth_overview.
      const auto* segment = child<QAbstractButton>(chooser, QStringLiteral("ca_depth_") + depthLabel(depth).toLower());
      ASSERT_NE(segment, nullptr);
      EXPECT_TRUE(segment->isEnabled());
      EXPECT_EQ(segment->isChecked(), depth == AnalysisDepth::deep);
      EXPECT_EQ(segment->toolTip(), plainToolTip(depthMeaning(depth, lens.lens)));
    }
    EXPECT_FALSE(shown(chooser, QStringLiteral("ca_depth_note")));
  }
  // One chooser is taken through all three depths, so each text has to replace the one before.
  // Only the last level of a lens gets the remark about the finest level.
  DepthChooser chooser({});
  for (const auto& [depth, meaning] :
       {std::pair{AnalysisDepth::overview, "Overview: layers."}, std::pair{AnalysisDepth::standard, "Standard: layers and modules."},
        std::pair{AnalysisDepth::deep, "Deep: layers, modules and units — the finest level of this lens."}}) {
    chooser.setValues(AnalysisLens::architecture, depth);
    // The expected text contains a long dash, which is outside Latin-1, hence fromUtf8().
    EXPECT_EQ(child<QLabel>(chooser, QStringLiteral("ca_depth_meaning"))->text(), QString::fromUtf8(meaning));
  }
}

TEST(DepthChooser, UnderALensThatEndsEarlyTheDeeperSegmentsAreOffWithTheirNotes) {
  // With two levels, Overview already ends at entries, so Standard and Deep have nothing to add.
  // The notes below name the last level in the plural.
  const LensInfo flat{AnalysisLens::features, "Flat", {"list", "entry"}, "has"};
  std::vector<AnalysisDepth> asked;
  DepthChooser chooser([&](AnalysisDepth depth) { asked.push_back(depth); });
  chooser.setValues(flat, AnalysisDepth::deep);
  chooser.resize(480, chooser.sizeHint().height());
  chooser.show();
  const QString standardNote = QStringLiteral("Standard goes no further than Overview here: the Flat lens ends at entries.");
  const QString deepNote = QStringLiteral("Deep goes no further than Overview here: the Flat lens ends at entries.");
  const struct {
    const char* key;
    bool enabled;
    bool checked;
    QString tooltip;
  } cases[] = {
      {"ca_depth_overview", true, true, QStringLiteral("Overview: entries — the finest level of this lens.")},
      {"ca_depth_standard", false, false, standardNote},
      {"ca_depth_deep", false, false, deepNote},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto* segment = child<QAbstractButton>(chooser, QString::fromLatin1(c.key));
    EXPECT_EQ(segment->isEnabled(), c.enabled);
    EXPECT_EQ(segment->isChecked(), c.checked) << "a stored deeper depth shows as the shallower one";
    EXPECT_EQ(segment->toolTip(), plainToolTip(c.tooltip));
    // Every segment is clicked, the disabled ones too. Qt ignores clicks on a disabled button, so
    // three clicks leave one request, and that comes from Overview even though it was already
    // checked.
    QTest::mouseClick(segment, Qt::LeftButton);
  }
  EXPECT_EQ(asked, std::vector<AnalysisDepth>{AnalysisDepth::overview}) << "an off segment cannot be chosen";
  ASSERT_TRUE(shown(chooser, QStringLiteral("ca_depth_note")));
  // Both notes stand in one label, in order of depth and with a space between them.
  EXPECT_EQ(child<QLabel>(chooser, QStringLiteral("ca_depth_note"))->text(), standardNote + u' ' + deepNote);
}

TEST(DepthChooser, TheMeaningIsReadOutOncePerChangeAndNotWhenFirstShown) {
  test::AccessibleAlerts alerts;
  DepthChooser chooser({});
  chooser.show();
  // The label is there before any values are set and stays the same object afterwards, so alerts
  // can be counted against this pointer.
  const QLabel* meaning = child<QLabel>(chooser, QStringLiteral("ca_depth_meaning"));
  // Silent although the chooser is already visible, because the first values are part of it being
  // shown.
  chooser.setValues(AnalysisLens::architecture, AnalysisDepth::standard);
  EXPECT_EQ(alerts.from(meaning), 0);
  chooser.setValues(AnalysisLens::architecture, AnalysisDepth::standard);
  EXPECT_EQ(alerts.from(meaning), 0) << "the same values change nothing";
  // The depth stays the same here; the new lens alone changes the sentence and so counts as one
  // change.
  chooser.setValues(AnalysisLens::features, AnalysisDepth::standard);
  EXPECT_EQ(alerts.from(meaning), 1);
  chooser.setValues(AnalysisLens::features, AnalysisDepth::deep);
  EXPECT_EQ(alerts.from(meaning), 2);
  // The total equals the label's own count, so no other widget spoke.
  EXPECT_EQ(alerts.total(), 2);
}

TEST(MapLanguageField, ShowsAnOfferedLanguageOrEnglishAndCallsBackOnlyForTheUsersChoice) {
  QStringList asked;
  MapLanguageField field([&](QString language) { asked << language; });
  field.show();
  auto* list = child<QComboBox>(field, QStringLiteral("ca_language_dropdown"));
  EXPECT_EQ(list->accessibleName(), QStringLiteral("Map language"));
  EXPECT_EQ(list->count(), 22);
  // A language that is not in the list falls back to English. Vietnamese has to stay last, because
  // the key press below starts from it.
  for (const auto& [given, shownName] : {std::pair{"German", "German"}, std::pair{"Klingon", "English"}, std::pair{"", "English"},
                                         std::pair{"Vietnamese", "Vietnamese"}}) {
    field.setLanguage(QString::fromLatin1(given));
    EXPECT_EQ(list->currentText(), QString::fromLatin1(shownName)) << given;
  }
  // Four calls of setLanguage() have not reached the callback, so an owner can set the language
  // without being called back.
  EXPECT_TRUE(asked.isEmpty());
  list->setFocus();
  // Moves one entry up from Vietnamese, to Ukrainian, as a user would with the keyboard.
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(asked, QStringList({"Ukrainian"}));
}

// The buttons the row shows, in the order it shows them.
QList<QPushButton*> buttonsOf(const QWidget& row) {
  QList<QPushButton*> buttons;
  // Goes through the layout because its order is the order on screen; a search for children would
  // give them in the order they were added to the parent.
  const QLayout* actions = child(row, QStringLiteral("model_row_actions"))->layout();
  for (int i = 0; i < actions->count(); ++i)
    if (auto* button = qobject_cast<QPushButton*>(actions->itemAt(i)->widget()); button && button->isVisibleTo(&row)) buttons << button;
  return buttons;
}

// Joins name and text, as in "ca_btn_check_model=Check again", so one comparison covers which
// buttons there are, their captions and their order.
QStringList captionsOf(const QWidget& row) {
  QStringList captions;
  for (const QPushButton* button : buttonsOf(row)) captions << button->objectName() + u'=' + button->text();
  return captions;
}

TEST(AnalysisModelRow, EachStateShowsItsStatusToneAndButtonsAndNoButtonRowWithoutActions) {
  const AiSettings local = loadedAiSettings("ollama", "qwen3.8:27b");
  // The same state as a missing model but without a caption, to show that the row then uses its
  // own "Get the model", with no size.
  AnalysisModelRowState unlabelled = analysisModelStatus(local, Presence::missing, {}, {});
  unlabelled.actionLabel.reset();
  const struct {
    const char* name;
    AnalysisModelRowState state;
    QStringList buttons;
    std::optional<ToneLabel::Tone> status;  // none: no status line
  } cases[] = {
      {"settings loading", analysisModelStatus(AiSettings::defaults(), {}, {}, {}), {}, ToneLabel::Tone::muted},
      {"checking", analysisModelStatus(local, {}, {}, {}), {}, ToneLabel::Tone::muted},
      {"ready", analysisModelStatus(local, Presence::present, {}, {}), {}, std::nullopt},
      {"not installed", analysisModelStatus(local, Presence::missing, {}, {}),
       {"ca_btn_get_model=Get the model (17.7 GB)"}, ToneLabel::Tone::error},
      {"not installed, no label of its own", unlabelled, {"ca_btn_get_model=Get the model"}, ToneLabel::Tone::error},
      {"unreachable", analysisModelStatus(local, Presence::unreachable, {}, {}),
       {"ca_btn_get_model=Set up Ollama", "ca_btn_check_model=Check again"}, ToneLabel::Tone::error},
      {"unreachable elsewhere",
       analysisModelStatus(loadedAiSettings("lmstudio", "qwen/qwen3.8-27b", "http://192.168.1.5:1234/v1"), Presence::unreachable, {}, {}),
       {"ca_btn_check_model=Check again", "ca_btn_open_ai_settings=Open Settings"}, ToneLabel::Tone::error},
      {"downloading", analysisModelStatus(local, Presence::missing, {}, ModelDownloadStatus::running),
       {"ca_btn_show_downloads=Show downloads"}, ToneLabel::Tone::muted},
      {"hosted", analysisModelStatus(loadedAiSettings("anthropic", "claude"), {}, {}, {}),
       {"ca_btn_open_ai_settings=Open Settings"}, ToneLabel::Tone::error},
      {"window too small", analysisModelStatus(local, Presence::present, QStringLiteral("too small"), {}), {}, ToneLabel::Tone::error},
  };
  std::vector<AnalysisModelAction> asked;
  // One row goes through all the cases, so a button or status line left over from the previous
  // state would fail the next one.
  AnalysisModelRow row([&](AnalysisModelAction action) { asked.push_back(action); });
  row.resize(520, 300);
  row.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    row.setState(c.state);
    EXPECT_EQ(child<QLabel>(row, QStringLiteral("ca_model"))->text(), c.state.headline);
    EXPECT_EQ(shown(row, QStringLiteral("ca_model_note")), c.state.note.has_value());
    EXPECT_EQ(shown(row, QStringLiteral("model_row_actions")), !c.buttons.isEmpty());
    EXPECT_EQ(captionsOf(row), c.buttons);
    // An assertion that ends the test, because the lines below read the status label and the
    // state's detail, which have to exist.
    ASSERT_EQ(shown(row, QStringLiteral("ca_model_status")), c.status.has_value());
    if (c.status) {
      EXPECT_EQ(child<ToneLabel>(row, QStringLiteral("ca_model_status"))->text(), *c.state.detail);
      EXPECT_EQ(child<ToneLabel>(row, QStringLiteral("ca_model_status"))->tone(), *c.status);
    }
    // The record is shared by the cases, so it is emptied before this case's buttons are clicked.
    asked.clear();
    for (QPushButton* button : buttonsOf(row)) {
      EXPECT_TRUE(button->isEnabled());
      QTest::mouseClick(button, Qt::LeftButton);
    }
    // Clicking from first to last must give the state's actions in their own order, so each button
    // is tied to the right action.
    EXPECT_EQ(asked, std::vector<AnalysisModelAction>(c.state.actions.begin(), c.state.actions.end()));
  }
}

TEST(AnalysisModelRow, ATapAnsweredAtOnceWithANewStateLeavesTheRowWhole) {
  const AiSettings local = loadedAiSettings("ollama", "qwen3.8:27b");
  AnalysisModelRow* row = nullptr;
  // Answers from inside the click, reaching the row through a pointer that is filled in after
  // construction. The local name `shown` hides the helper function of that name in this test.
  AnalysisModelRow shown([&](AnalysisModelAction) { row->setState(analysisModelStatus(local, {}, {}, {})); });
  row = &shown;
  shown.setState(analysisModelStatus(local, Presence::unreachable, {}, {}));
  shown.resize(520, 200);
  shown.show();
  // The new state has no buttons, so the row gives up the very button whose click is still being
  // handled. Deleting it on the spot would leave Qt returning into a destroyed widget.
  QTest::mouseClick(child<QPushButton>(shown, QStringLiteral("ca_btn_check_model")), Qt::LeftButton);
  EXPECT_TRUE(buttonsOf(shown).isEmpty()) << "checking has no actions";
  // Going back to the earlier state has to bring back both buttons, once each and in order.
  shown.setState(analysisModelStatus(local, Presence::unreachable, {}, {}));
  EXPECT_EQ(captionsOf(shown), QStringList({"ca_btn_get_model=Set up Ollama", "ca_btn_check_model=Check again"}));
}

TEST(AnalysisModelRow, TheButtonsWrapEightPixelsApart) {
  const AiSettings remote = loadedAiSettings("lmstudio", "qwen/qwen3.8-27b", "http://192.168.1.5:1234/v1");
  AnalysisModelRow row({});
  row.setState(analysisModelStatus(remote, Presence::unreachable, {}, {}));
  // At 520 the two buttons fit side by side; at 150 the second moves below the first. The gap is 8
  // pixels in either direction.
  for (const auto& [width, wrapped] : {std::pair{520, false}, std::pair{150, true}}) {
    SCOPED_TRACE(width);
    row.resize(width, row.heightForWidth(width));
    row.show();
    QCoreApplication::processEvents();
    const QWidget* first = child(row, QStringLiteral("ca_btn_check_model"));
    const QWidget* second = child(row, QStringLiteral("ca_btn_open_ai_settings"));
    const QRect a = boxOf(row, first), b = boxOf(row, second);
    if (wrapped)
      EXPECT_EQ(b.top(), a.bottom() + 1 + 8);
    else
      EXPECT_EQ(b.left(), a.right() + 1 + 8);
  }
}

TEST(AnalysisModelRow, TheStatusIsReadOutOncePerChange) {
  const AiSettings local = loadedAiSettings("ollama", "qwen3.8:27b");
  test::AccessibleAlerts alerts;
  AnalysisModelRow row({});
  row.show();
  const QWidget* status = child(row, QStringLiteral("ca_model_status"));
  row.setState(analysisModelStatus(local, {}, {}, {}));
  EXPECT_EQ(alerts.from(status), 0) << "the first state is the row being shown";
  // Repeats the state already shown, which must stay silent, so the one alert counted below
  // belongs to the missing model.
  row.setState(analysisModelStatus(local, {}, {}, {}));
  row.setState(analysisModelStatus(local, Presence::missing, {}, {}));
  EXPECT_EQ(alerts.from(status), 1);
  row.setState(analysisModelStatus(local, Presence::present, {}, {}));
  EXPECT_EQ(alerts.from(status), 1) << "a status that goes away has nothing to read";
  // The status line was gone in between, and its return with a text counts as a change.
  row.setState(analysisModelStatus(local, Presence::unreachable, {}, {}));
  EXPECT_EQ(alerts.from(status), 2);
  EXPECT_EQ(alerts.total(), 2);
}

TEST(AnalysisModelRow, ItsTonesFollowATurnOfTheTheme) {
  const AiSettings local = loadedAiSettings("ollama", "qwen3.8:27b");
  // Sets a known starting palette, so the result does not depend on the desktop's own theme.
  QApplication::setPalette(lightPalette());
  QWidget window;
  auto* row = new AnalysisModelRow({}, &window);
  row->setState(analysisModelStatus(local, Presence::missing, {}, {}));
  window.show();
  const auto* status = child<QLabel>(*row, QStringLiteral("ca_model_status"));
  EXPECT_EQ(status->palette().color(QPalette::WindowText), errorColor(lightPalette()));
  QApplication::setPalette(darkPalette());
  // Lets the palette change reach the widgets before their colours are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(status->palette().color(QPalette::WindowText), errorColor(darkPalette()));
  EXPECT_EQ(child<QLabel>(*row, QStringLiteral("ca_model"))->palette().color(QPalette::WindowText),
            darkPalette().color(QPalette::WindowText));
  row->setState(analysisModelStatus(local, {}, {}, {}));
  // A muted status uses the placeholder colour, so the same label has to give up its error colour
  // when the state changes.
  EXPECT_EQ(status->palette().color(QPalette::WindowText), darkPalette().color(QPalette::PlaceholderText));
  // The palette would otherwise stay dark for the tests that run after this one; an empty QPalette
  // returns the application to its default.
  QApplication::setPalette(QPalette());
  QCoreApplication::processEvents();
}

TEST(RunEstimateLine, SaysWhetherTheSentenceChanged) {
  RunEstimateLine line;
  EXPECT_EQ(line.objectName(), QStringLiteral("ca_budget_summary"));
  const AnalysisLimits limits{.maxChildrenPerNode = 12};
  const RunEstimate estimate = estimateRun(AnalysisDepth::standard, limits, std::nullopt, 240);
  // True means the sentence differs from the one shown. Giving the same estimate again answers
  // false, and changing just the third argument to 30.0 answers true.
  EXPECT_TRUE(line.setEstimate(estimate));
  EXPECT_EQ(line.text(), estimate.sentence);
  EXPECT_FALSE(line.setEstimate(estimate));
  EXPECT_TRUE(line.setEstimate(estimateRun(AnalysisDepth::standard, limits, 30.0, 240)));
}

TEST(ModelProvisioningCard, HoldsTheRuntimesSetUpAndTheLineOnComingBack) {
  // Has a provider id but neither driver nor installer, as this test starts no provisioning. It is
  // declared before the card, which refers to it, and so is destroyed after it.
  runtimes::RuntimeProvisioner provisioner({.providerId = QStringLiteral("ollama")});
  ModelProvisioningCard card(provisioner, QStringLiteral("qwen3.8:27b"), QStringLiteral("http://127.0.0.1:11434"), {});
  card.show();
  EXPECT_EQ(card.objectName(), QStringLiteral("ca_provision_body"));
  EXPECT_NE(card.findChild<runtimes::RuntimeSetupPanel*>(), nullptr);
  EXPECT_EQ(child<QLabel>(card, QStringLiteral("provision_note"))->text(),
            QStringLiteral("When this is done you are back at the set-up, with the folder and choices as you left them."));
}

} // namespace
} // namespace corvane
