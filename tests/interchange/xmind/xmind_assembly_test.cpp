/*
 * Checks two steps of the assembly that the XMind readers build on. rejectXmindPlaceholder gets
 * documents made from bare node texts and must throw on those that look like XMind's warning
 * workbook, while appendIcons turns marker ids into icon names.
 */
#include "interchange/xmind/xmind_assembly.h"

#include "app/log/errors.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

MapDocument documentWithTexts(const QStringList& texts) {
  MapDocument document;
  for (const QString& text : texts) {
    MapNode node;
    node.text = text;
    document.nodes.append(node);
  }
  return document;
}

// A warning word or a phrase alone is ordinary text and must pass. Together they are refused,
// whether they stand in one node, as in the Attention case, or in two.
TEST(XmindPlaceholder, RefusesOnlyAWarningWordTogetherWithAPhrase) {
  const struct {
    QStringList texts;
    bool refused;
  } cases[] = {
      {{"WARNING", "This file can not be opened normally"}, true},
      {{"Attention: cannot be opened normally"}, true},
      {{"Warnung", "please use XMind 8 Update 3"}, true},
      {{"警告", "数据可能永久性丢失"}, true},
      {{"경고", "영구적으로 손실"}, true},
      {{"warning", "  "}, false},
      {{"can not be opened normally"}, false},
      {{"Warning", "attention"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    // Stays false when nothing is thrown and also when a FormatException has another message, so a
    // refusal for the wrong reason fails the case too.
    bool refused = false;
    try {
      rejectXmindPlaceholder(documentWithTexts(c.texts));
    } catch (const FormatException& error) {
      refused = error.message().startsWith("XMind warning placeholder detected.");
    }
    EXPECT_EQ(refused, c.refused) << c.texts.join('|').toStdString();
  }
}

TEST(XmindMarkers, EveryMarkerIdMapsThroughTheTableInAnyCase) {
  const struct {
    const char* marker;
    const char* icon;  // empty: dropped
  } cases[] = {{"flag-green", "checkmark"}, {"FLAG-Purple", "flag"}, {"star-yellow", "star"},
               {"priority-9", "priority_9"}, {"other-lightbulb", "idea"}, {"other-exclam", "important"},
               {"other-coffee-cup", "coffee"}, {"other-smiley", "thumbs_up"}, {"other-sad", "thumbs_down"},
               {"other-bomb", "stop"}, {"task-inf", "checkmark"}, {"task-quarter", "priority_4"},
               {"task-half", "priority_5"}, {"task-3quar", "priority_7"}, {"smiley-laugh", ""}};
  for (const auto& c : cases) {
    QStringList icons;
    XmindAssembly::appendIcons(icons, QString::fromUtf8(c.marker));
    // An empty icon name starts with the terminating zero, so the expected list is empty: a marker
    // without an icon adds nothing.
    EXPECT_EQ(icons, *c.icon ? QStringList{c.icon} : QStringList{}) << c.marker;
  }
  // The cases above are a sample; this count makes the test fail when a marker is added to the
  // table or lost from it.
  EXPECT_EQ(xmindMarkerIcons().size(), 35);
}

} // namespace
} // namespace corvane
