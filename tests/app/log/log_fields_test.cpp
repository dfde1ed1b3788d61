/*
 * Renders one log field of each kind and compares the result with the exact key=value text.
 * Identifiers, counts, flags and enum names appear as they are, while free text, paths, host names
 * and error messages are replaced by a length or a category. A single table drives it all, and a
 * row's name is printed when its text differs.
 */
#include "app/log/errors.h"
#include "app/log/log_fields.h"

#include <gtest/gtest.h>

#include <chrono>

namespace corvane {
namespace {

enum class Sample { alpha, beta };
// Sits in the same namespace as Sample, where argument-dependent lookup can find it for a template
// given a Sample.
QString enumName(Sample s) { return s == Sample::alpha ? QStringLiteral("alpha") : QStringLiteral("beta"); }

// Takes the error by value with its own static type, so the exception_ptr holds that exact class
// and not a sliced base.
std::exception_ptr thrown(auto error) { return std::make_exception_ptr(error); }

// A null rendered text marks the row whose expected value is put together in the loop.
struct FieldCase {
  const char* name;
  LogField field;
  const char* rendered;
};

TEST(LogFieldsTest, EveryKindRedactsItsValue) {
  using namespace std::chrono_literals;
  const QString forty(40, u'a');
  const QString fortyOne(41, u'a');
  // The identifier rows meet at the limit: 40 characters pass and 41 do not. In a list only the
  // bad entry is replaced, so its neighbours stay readable. Durations are cut, not rounded, so
  // 1999 microseconds give 1ms. URLs keep scheme and port, but the host becomes a category and the
  // path is dropped. Withheld counts measure the full text: "TimeoutException: slow" is 16 + 2 + 4
  // = 22. The path-not-found row gives 25, the length of "FileSystemException: gone", although the
  // printed kind is the longer PathNotFoundException.
  const FieldCase cases[] = {
      {"id whole", IdLogField("map", "m_01.x:y@z/a+b-c"), "map=m_01.x:y@z/a+b-c"},
      {"id of 40", IdLogField("node", forty), nullptr},
      {"id of 41", IdLogField("node", fortyOne), "node=<id:invalid>"},
      {"id empty", IdLogField("node", ""), "node=<id:invalid>"},
      {"id with space", IdLogField("app", "1.4.0+12 (test)"), "app=<id:invalid>"},
      {"version label", IdLogField("app", "1.4.0+12"), "app=1.4.0+12"},
      {"id list", IdListLogField("ids", {"a", "b c", "d"}), "ids=a,<id:invalid>,d"},
      {"id list empty", IdListLogField("ids", {}), "ids=<none>"},
      {"count", CountLogField("n", -12), "n=-12"},
      {"flag", FlagLogField("shared", true), "shared=true"},
      {"enum", EnumLogField("sort", Sample::beta), "sort=beta"},
      {"duration", DurationLogField("took", 1520ms), "took=1520ms"},
      {"duration truncates", DurationLogField("took", 1999us), "took=1ms"},
      {"char count text", CharCountLogField("reply", QString(348, u'x')), "reply=348c"},
      {"char count list", CharCountLogField("items", QStringList{"a", "b"}), "items=2c"},
      {"text", TextLogField("while", QString(57, u'x')), "while=<text:57c>"},
      {"path", PathLogField("at"), "at=<path>"},
      {"url loopback port", UrlLogField("url", "http://localhost:11434/api"), "url=http://<loopback>:11434"},
      {"url public", UrlLogField("url", "https://api.example.com/v1/chat"), "url=https://<publicInternet>"},
      {"url ipv6 no port", UrlLogField("url", "http://[::1]"), "url=http://<loopback>"},
      {"url private port", UrlLogField("url", "http://192.168.1.20:1234/v1"), "url=http://<privateNetwork>:1234"},
      {"url blank", UrlLogField("url", "   "), "url=<url:empty>"},
      {"url without scheme", UrlLogField("url", "gpu-box/v1"), "url=<privateNetwork>"},
      {"error kind", ErrorKindLogField("err", thrown(StateError("closed"))), "err=StateError"},
      {"error with detail", ErrorLogField("err", thrown(TimeoutException("slow", 4000))),
       "err=TimeoutException after=4000ms (<message withheld: 22c>)"},
      {"error path not found hides path",
       ErrorLogField("err", thrown(FileSystemException(ErrorKind::PathNotFound, "gone",
                                                       OsError{2, "No such file: /home/ann/x"}))),
       "err=PathNotFoundException os=2 (<message withheld: 25c>)"},
      {"error os message kept when plain",
       ErrorLogField("err", thrown(SocketException("refused", OsError{111, "Connection refused"}))),
       "err=SocketException os=111 Connection refused (<message withheld: 24c>)"},
      {"error unknown type", ErrorLogField("err", thrown(std::runtime_error("boom"))),
       "err=std::runtime_error (<message withheld: 24c>)"},
  };
  for (const auto& c : cases) {
    // Only the 40-character identifier takes the second branch, since its text is built at run
    // time.
    const QString expected = c.rendered ? QString::fromUtf8(c.rendered) : QStringLiteral("node=") + forty;
    EXPECT_EQ(c.field.render(), expected) << c.name;
  }
}

} // namespace
} // namespace corvane
