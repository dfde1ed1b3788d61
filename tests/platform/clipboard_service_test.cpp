#include "platform/clipboard_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A timer the test fires by hand.
struct ManualTimer {
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
  SystemClipboard::Timer timer() {
    return [this](std::chrono::milliseconds delay, std::function<void()> callback) { pending.emplace_back(delay, std::move(callback)); };
  }
  void fireAll() {
    auto due = std::move(pending);
    pending.clear();
    for (auto& [delay, callback] : due) callback();
  }
};

QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

TEST(SystemClipboard, ASecretCarriesItsHintAndIsClearedOnlyWhileItIsStillThere) {
  ManualTimer timer;
  SystemClipboard service(timer.timer(), ClipboardPlatform::linuxDesktop);
  service.copySecret(QStringLiteral("abcd-efgh"));
  const QMimeData* data = clipboard().mimeData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text(), "abcd-efgh");
  EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
  ASSERT_EQ(timer.pending.size(), 1u);
  EXPECT_EQ(timer.pending.front().first, std::chrono::milliseconds(60'000));
  timer.fireAll();
  EXPECT_EQ(clipboard().text(), "");

  service.copySecret(QStringLiteral("second secret"));
  clipboard().setText(QStringLiteral("copied by someone else"));
  timer.fireAll();
  EXPECT_EQ(clipboard().text(), "copied by someone else");

  service.copy(QStringLiteral("plain"));
  EXPECT_EQ(clipboard().text(), "plain");
  EXPECT_FALSE(clipboard().mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
  EXPECT_TRUE(timer.pending.empty());
}

TEST(SystemClipboard, EachPlatformMarksSecretsItsOwnWay) {
  const auto windows = secretClipboardHints(ClipboardPlatform::windows);
  ASSERT_EQ(windows.size(), 3);
  EXPECT_TRUE(windows[0].first.contains("ExcludeClipboardContentFromMonitorProcessing"));
  EXPECT_TRUE(windows[1].first.contains("CanIncludeInClipboardHistory"));
  EXPECT_TRUE(windows[2].first.contains("CanUploadToCloudClipboard"));
  EXPECT_EQ(windows[1].second, QByteArray(4, '\0'));
  EXPECT_EQ(windows[2].second, QByteArray(4, '\0'));
  const auto macos = secretClipboardHints(ClipboardPlatform::macos);
  ASSERT_EQ(macos.size(), 1);
  EXPECT_EQ(macos[0].first, "org.nspasteboard.ConcealedType");
  std::unique_ptr<QMimeData> data(secretMimeData(QStringLiteral("pw"), ClipboardPlatform::windows));
  EXPECT_EQ(data->text(), "pw");
  EXPECT_EQ(data->data(windows[2].first), QByteArray(4, '\0'));
}

} // namespace
} // namespace corvane
