#include "platform/color_scheme.h"
#include "platform/file_picker.h"
#include "platform/url_launcher.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(UrlLauncherTest, OnlyWebAndMailLinksLeaveTheApplication) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://arxiv.org/abs/1706.03762", true}, {"http://example.com/x", true}, {"HTTPS://EXAMPLE.COM", true},
      {"mailto:ann@example.com", true},           {"mailto:", false},            {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},              {"node:abc123", false},        {"ftp://example.com", false},
      {"https://", false},                         {"", false},                   {"vscode://open?x=1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isLaunchableScheme(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
}

TEST(ColorSchemeTest, PortalValuesMapToSchemes) {
  EXPECT_EQ(ColorSchemeReader::fromPortalValue(QVariant(1u), ColorScheme::light), ColorScheme::dark);
  EXPECT_EQ(ColorSchemeReader::fromPortalValue(QVariant(2u), ColorScheme::dark), ColorScheme::light);
  EXPECT_EQ(ColorSchemeReader::fromPortalValue(QVariant(0u), ColorScheme::dark), ColorScheme::dark);
  EXPECT_EQ(ColorSchemeReader::fromPortalValue(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))),
                                               ColorScheme::light),
            ColorScheme::dark);
  EXPECT_EQ(ColorSchemeReader::fromPortalValue(QVariant("x"), ColorScheme::light), ColorScheme::light);
}

TEST(FilePickerTest, NamedTypeGroupsBecomeDialogFilters) {
  EXPECT_EQ(nameFilterText({{"Mind maps", {"mm", "xmind"}}, {"Share files", {"cvshare"}}}),
            "Mind maps (*.mm *.xmind);;Share files (*.cvshare)");
  EXPECT_EQ(nameFilterText({}), "");
}

} // namespace
} // namespace corvane
