#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <variant>

namespace corvane {

// True when the whole text is 1 to 40 characters of ASCII letters, digits and _ . : @ / + -.
bool hasIdentifierShape(const QString& value);

// One typed value of a log line. Each kind decides for itself what of its value may reach the
// log file; rendering happens only for lines that pass the level filter.
class LogField {
 public:
  const QString& key() const { return key_; }
  // The key, "=" and the redacted value.
  QString render() const;

 protected:
  enum class Kind { Id, IdList, Count, Flag, Enum, Duration, CharCount, Text, Path, Url, ErrorKindOnly, Error };
  using Value = std::variant<std::monostate, QString, QStringList, qint64, bool, std::chrono::microseconds, std::exception_ptr>;

  LogField(Kind kind, QString key, Value value) : kind_(kind), key_(std::move(key)), value_(std::move(value)) {}

 private:
  QString renderValue() const;

  Kind kind_;
  QString key_;
  Value value_;
};

using LogFields = QList<LogField>;

struct IdLogField : LogField {
  IdLogField(QString key, QString id) : LogField(Kind::Id, std::move(key), std::move(id)) {}
};

struct IdListLogField : LogField {
  IdListLogField(QString key, QStringList ids) : LogField(Kind::IdList, std::move(key), std::move(ids)) {}
};

struct CountLogField : LogField {
  CountLogField(QString key, qint64 count) : LogField(Kind::Count, std::move(key), count) {}
};

struct FlagLogField : LogField {
  FlagLogField(QString key, bool flag) : LogField(Kind::Flag, std::move(key), flag) {}
};

// An enumeration value by its name, without the type name. Enumerations provide `enumName(value)`.
struct EnumLogField : LogField {
  EnumLogField(QString key, QString valueName) : LogField(Kind::Enum, std::move(key), std::move(valueName)) {}
  template <typename E>
    requires std::is_enum_v<E>
  EnumLogField(QString key, E value) : EnumLogField(std::move(key), enumName(value)) {}
};

struct DurationLogField : LogField {
  template <typename Rep, typename Period>
  DurationLogField(QString key, std::chrono::duration<Rep, Period> duration)
      : LogField(Kind::Duration, std::move(key), std::chrono::duration_cast<std::chrono::microseconds>(duration)) {}
};

// The length of a text (UTF-16 units) or the number of entries of a list.
struct CharCountLogField : LogField {
  CharCountLogField(QString key, const QString& text) : LogField(Kind::CharCount, std::move(key), qint64(text.size())) {}
  CharCountLogField(QString key, const QStringList& list) : LogField(Kind::CharCount, std::move(key), qint64(list.size())) {}
};

struct TextLogField : LogField {
  TextLogField(QString key, const QString& text) : LogField(Kind::Text, std::move(key), qint64(text.size())) {}
};

// A path is never kept, so it can never be written.
struct PathLogField : LogField {
  explicit PathLogField(QString key) : LogField(Kind::Path, std::move(key), std::monostate{}) {}
};

struct UrlLogField : LogField {
  UrlLogField(QString key, QString url) : LogField(Kind::Url, std::move(key), std::move(url)) {}
};

struct ErrorKindLogField : LogField {
  ErrorKindLogField(QString key, std::exception_ptr error) : LogField(Kind::ErrorKindOnly, std::move(key), std::move(error)) {}
};

struct ErrorLogField : LogField {
  ErrorLogField(QString key, std::exception_ptr error) : LogField(Kind::Error, std::move(key), std::move(error)) {}
};

// The address rendering of UrlLogField without the key: scheme, "<reach>" and port.
QString redactUrl(const QString& url);

} // namespace corvane
