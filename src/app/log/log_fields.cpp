/*
 * Turns the typed fields of a log line into text, with the field's kind deciding how much of its
 * value is shown. LogField::render joins the key to renderValue, which checks ids against
 * hasIdentifierShape, shrinks texts and paths to placeholders and passes errors to errorKind or
 * describeError. Addresses go to redactUrl, which writes the class found by classifyEndpoint
 * between scheme and port.
 */
#include "app/log/log_fields.h"

#include "ai/providers/reach/endpoint_reach.h"
#include "app/log/error_kind.h"

#include <QRegularExpression>
#include <QUrl>

namespace corvane {

bool hasIdentifierShape(const QString& value) {
  if (value.isEmpty() || value.size() > 40) return false;
  return std::all_of(value.begin(), value.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '.' ||
           u == ':' || u == '@' || u == '/' || u == '+' || u == '-';
  });
}

QString redactUrl(const QString& raw) {
  const QString address = raw.trimmed();
  if (address.isEmpty()) return QStringLiteral("<url:empty>");
  const QString reach = enumName(classifyEndpoint(address));

  QString scheme;
  const QUrl url(address, QUrl::StrictMode);
  if (url.isValid() && !url.scheme().isEmpty()) scheme = url.scheme() + QStringLiteral("://");

  // Stripped by pattern, not through QUrl, so the port is still found when strict parsing rejects
  // the address.
  static const QRegularExpression kLeadingScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  QString rest = address;
  rest.remove(kLeadingScheme);
  rest = rest.section(u'/', 0, 0);
  QString port;
  const auto colon = rest.lastIndexOf(u':');
  // With the scheme gone, "host:8080/v1" has been cut to "host:8080" and yields ":8080". In
  // "[::1]" the last colon is followed by "1]", which is no number, so no port is written.
  if (colon >= 1) {
    bool ok = false;
    const QString digits = rest.mid(colon + 1);
    digits.toLongLong(&ok);
    if (ok) port = u':' + digits;
  }
  return scheme + u'<' + reach + u'>' + port;
}

QString LogField::render() const { return key_ + u'=' + renderValue(); }

// The kind selects which alternative std::get reads, and a mismatch would throw
// std::bad_variant_access. The LogField subclasses set both together, so a new kind needs a
// matching constructor and case.
QString LogField::renderValue() const {
  switch (kind_) {
    case Kind::Id: {
      const auto& id = std::get<QString>(value_);
      return hasIdentifierShape(id) ? id : QStringLiteral("<id:invalid>");
    }
    case Kind::IdList: {
      const auto& ids = std::get<QStringList>(value_);
      if (ids.isEmpty()) return QStringLiteral("<none>");
      QStringList shown;
      shown.reserve(ids.size());
      // A rejected id keeps its place in the list, so the number and order of entries stay
      // readable.
      for (const auto& id : ids) shown << (hasIdentifierShape(id) ? id : QStringLiteral("<id:invalid>"));
      return shown.join(u',');
    }
    case Kind::Count: return QString::number(std::get<qint64>(value_));
    case Kind::Flag: return std::get<bool>(value_) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Enum: return std::get<QString>(value_);
    // Whole milliseconds, rounded toward zero: 1999 µs is shown as "1ms" and 999 µs as "0ms".
    case Kind::Duration: return QString::number(std::get<std::chrono::microseconds>(value_).count() / 1000) + QStringLiteral("ms");
    case Kind::CharCount: return QString::number(std::get<qint64>(value_)) + u'c';
    case Kind::Text: return QStringLiteral("<text:%1c>").arg(std::get<qint64>(value_));
    case Kind::Path: return QStringLiteral("<path>");
    case Kind::Url: return redactUrl(std::get<QString>(value_));
    case Kind::ErrorKindOnly: return errorKind(std::get<std::exception_ptr>(value_));
    case Kind::Error: {
      const auto description = describeError(std::get<std::exception_ptr>(value_));
      QString text = description.kind;
      if (!description.detail.isEmpty()) text += u' ' + description.detail;
      return text + QStringLiteral(" (<message withheld: %1c>)").arg(description.textLength);
    }
  }
  return {};
}

} // namespace corvane
