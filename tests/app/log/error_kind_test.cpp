/*
 * Checks how a caught exception is reduced to a kind name and a short detail for the log.
 * Exceptions are held as exception_ptr, so project errors, standard library errors and JSON errors
 * pass through the same two calls, errorKind and errorDetail. Further tests cover when an
 * operating system message may stay in the detail and how an error's full text is formed and
 * measured.
 */
#include "app/log/error_kind.h"
#include "app/log/errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <variant>

namespace corvane {
namespace {

// Has the general kind Other, so its name has to come from the class itself. The table expects the
// bare class name without its namespaces, whereas std::runtime_error keeps its std prefix.
class CustomDatabaseProblem : public AppError {
 public:
  CustomDatabaseProblem() : AppError(ErrorKind::Other, QStringLiteral("bad")) {}
};

// A null detail leaves the detail unchecked, while an empty one demands that errorDetail returns
// nothing.
struct KindCase {
  const char* name;
  std::exception_ptr error;
  const char* kind;
  const char* detail;
};

// Runs the callable and keeps whatever it throws. It serves the rows whose exception is raised
// inside a library call, so the real thrown type is tested instead of one built by hand.
std::exception_ptr capture(auto&& throwing) {
  try {
    throwing();
  } catch (...) {
    return std::current_exception();
  }
  // Reached only when the callable did not throw; the row then holds a null pointer.
  return nullptr;
}

TEST(ErrorKindTest, ProjectAndStandardErrorsMapToKinds) {
  namespace fs = std::filesystem;
  // The kind can depend on an error's data as well as its class: ENOENT gives
  // PathNotFoundException, EACCES gives PathAccessException, and ENOSPC keeps the general
  // FileSystemException. Details list only the parts present, so a response with status 503 adds
  // status=503 and a cancelled request has just its type. The JSON text is five characters long
  // and ends too early, so the parser reports position 6, one past the end. A platform code with a
  // space in it is left out.
  const KindCase cases[] = {
      {"http client", std::make_exception_ptr(HttpClientException(HttpFailureKind::badResponse, "slow", HttpResponse{.status = 503})),
       "HttpClientException", "type=badResponse status=503"},
      {"http client no status", std::make_exception_ptr(HttpClientException(HttpFailureKind::cancelled, "stop")), "HttpClientException",
       "type=cancelled"},
      {"http client refusal",
       std::make_exception_ptr(HttpClientException(HttpFailureKind::other, "no", std::nullopt, nullptr, HttpFailureReason::cleartext)),
       "HttpClientException", "type=other reason=cleartext"},
      {"socket", std::make_exception_ptr(SocketException("x", OsError{104, "Connection reset by peer"})), "SocketException",
       "os=104 Connection reset by peer"},
      {"handshake", std::make_exception_ptr(TlsException("x", true)), "HandshakeException", ""},
      {"tls", std::make_exception_ptr(TlsException("x")), "TlsException", ""},
      {"http protocol", std::make_exception_ptr(HttpException("x")), "HttpException", ""},
      {"not found errno", std::make_exception_ptr(FileSystemException("x", ENOENT)), "PathNotFoundException", nullptr},
      {"access errno", std::make_exception_ptr(FileSystemException("x", EACCES)), "PathAccessException", nullptr},
      {"other fs errno", std::make_exception_ptr(FileSystemException("x", ENOSPC)), "FileSystemException", nullptr},
      {"std fs not found",
       std::make_exception_ptr(fs::filesystem_error("x", fs::path("/a"), std::make_error_code(std::errc::no_such_file_or_directory))),
       "PathNotFoundException", "os=2 No such file or directory"},
      {"process", std::make_exception_ptr(ProcessException("x", 127)), "ProcessException", "code=127"},
      {"timeout", std::make_exception_ptr(TimeoutException("x", 20000)), "TimeoutException", "after=20000ms"},
      {"format with offset", std::make_exception_ptr(FormatException("x", 17)), "FormatException", "offset=17"},
      {"format without offset", std::make_exception_ptr(FormatException("x")), "FormatException", ""},
      {"json parse", capture([] { auto j = nlohmann::json::parse("{\"a\":"); }), "FormatException", "offset=6"},
      {"json type", capture([] { (void)nlohmann::json(1).get<std::string>(); }), "TypeError", ""},
      {"missing plugin", std::make_exception_ptr(MissingPluginException("x")), "MissingPluginException", ""},
      {"platform code", std::make_exception_ptr(PlatformException("no_access", "x")), "PlatformException", "code=no_access"},
      {"platform bad code", std::make_exception_ptr(PlatformException("has space", "x")), "PlatformException", ""},
      {"range", std::make_exception_ptr(RangeError("x")), "RangeError", ""},
      {"std out of range", std::make_exception_ptr(std::out_of_range("x")), "RangeError", ""},
      {"argument", std::make_exception_ptr(ArgumentError("x")), "ArgumentError", ""},
      {"std invalid argument", std::make_exception_ptr(std::invalid_argument("x")), "ArgumentError", ""},
      {"state", std::make_exception_ptr(StateError("x")), "StateError", ""},
      {"std future", std::make_exception_ptr(std::future_error(std::future_errc::no_state)), "StateError", ""},
      {"unimplemented", std::make_exception_ptr(UnimplementedError("x")), "UnimplementedError", ""},
      {"unsupported", std::make_exception_ptr(UnsupportedError("x")), "UnsupportedError", ""},
      {"bad variant", capture([] { std::variant<int, double> v = 1; (void)std::get<double>(v); }), "TypeError", ""},
      {"own other", std::make_exception_ptr(CustomDatabaseProblem()), "CustomDatabaseProblem", ""},
      {"std other", std::make_exception_ptr(std::runtime_error("x")), "std::runtime_error", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorKind(c.error), QString::fromUtf8(c.kind)) << c.name;
    if (c.detail) {
      EXPECT_EQ(errorDetail(c.error), QString::fromUtf8(c.detail)) << c.name;
    }
  }
}

// The number is kept in each case that has one; only the words are at risk of being dropped. The
// run of 162 letters holds neither a path nor a quote, so its length alone rules it out, and blank
// text adds nothing after the number. With no OsError the detail is empty and has no os= part.
TEST(ErrorKindTest, OsMessageIsDroppedWhenItCouldRevealAPathOrQuote) {
  EXPECT_EQ(osErrorDetail(OsError{13, "Permission denied"}), "os=13 Permission denied");
  EXPECT_EQ(osErrorDetail(OsError{13, "cannot open C:\\Users\\ann"}), "os=13");
  EXPECT_EQ(osErrorDetail(OsError{13, "file 'x' busy"}), "os=13");
  EXPECT_EQ(osErrorDetail(OsError{13, QString(162, u'a')}), "os=13");
  EXPECT_EQ(osErrorDetail(OsError{13, "   "}), "os=13");
  EXPECT_EQ(osErrorDetail(std::nullopt), "");
}

TEST(ErrorKindTest, TextFormIsClassColonMessageAndCarriesAStack) {
  const StateError error(QStringLiteral("The database is locked."));
  EXPECT_EQ(error.text(), "StateError: The database is locked.");
  EXPECT_FALSE(error.stackTrace().isEmpty());
  // The length covers the class name and separator too: 12 characters for "StateError: " plus 23
  // for the message gives 35. This is the kind of count the log prints in place of a withheld
  // message.
  EXPECT_EQ(describeError(std::make_exception_ptr(error)).textLength, error.text().size());
}

} // namespace
} // namespace corvane
