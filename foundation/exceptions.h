#pragma once

#include <QString>
#include <exception>

// The exception family the whole program raises; the message is the user-facing text.
class Exception : public std::exception {
 public:
  explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
  const QString& Message() const { return m_message; }
  const char* what() const noexcept override { return m_utf8.constData(); }

 private:
  QString m_message;
  QByteArray m_utf8;
};

// A failure of the database layer ("MySQL Error ..." and the like). Statement is the SQL text
// that failed, when one did, for diagnostics; it is not part of the message. Code is the error
// number the server or the client library reported (1213: deadlock), 0 for the layer's own.
class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(QString message, QString statement = {}, unsigned int code = 0)
      : Exception(std::move(message)), m_statement(std::move(statement)), m_code(code) {}
  const QString& Statement() const { return m_statement; }
  unsigned int Code() const { return m_code; }

 private:
  QString m_statement;
  unsigned int m_code;
};

// A write-back whose row changed or went since it was read: nothing was written.
class ERowChanged : public EDatabaseError {
 public:
  explicit ERowChanged(QString statement = {}) : EDatabaseError(Text(), std::move(statement)) {}
  static QString Text() {
    return QStringLiteral(
        "A sort időközben módosították vagy törölték, a változás nem került mentésre.");
  }
};

// The connection was lost and nothing was stored: the statement never reached the server, it
// changes no data, or the transaction it belonged to ended with the session. The next
// statement opens a new connection. The message is the user's text for it (with the reason when
// no new connection could be made), Code the client library's error number.
class EConnectionLost : public EDatabaseError {
 public:
  EConnectionLost(const QString& statement, unsigned int code, const QString& reason = {})
      : EDatabaseError(reason.isEmpty() ? Text() : Text() + u'\n' + reason, statement, code) {}
  static QString Text() {
    return QStringLiteral(
        "Megszakadt a kapcsolat az adatbázissal; az adatok nem változtak. Kérem, próbálja újra!");
  }
  // The text when, after a lost COMMIT, a look over a new connection found nothing stored.
  static QString CheckedText() {
    return QStringLiteral(
        "Megszakadt a kapcsolat az adatbázissal; az ellenőrzés szerint az adatok nem változtak.");
  }
};

// The connection was lost while a COMMIT, or a statement that stores by itself, was under way:
// whether the work was stored cannot be told. The message is the user's text for it, Code the
// client library's error number. The next statement opens a new connection.
class ECommitUnknown : public EDatabaseError {
 public:
  explicit ECommitUnknown(const EDatabaseError& cause)
      : EDatabaseError(Text(), cause.Statement(), cause.Code()) {}
  static QString Text() {
    return QStringLiteral(
        "Megszakadt a kapcsolat az adatbázissal; nem tudható, hogy a művelet befejeződött-e. "
        "Ellenőrizze az adatokat!");
  }
};

// A text that does not read as the number or date a field or setting needs.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A file that could not be opened, read or written; Code is the run-time error number
// (32: the file is held by another program).
class EInOutError : public Exception {
 public:
  EInOutError(int code, QString message) : Exception(std::move(message)), m_code(code) {}
  int Code() const { return m_code; }

 private:
  int m_code;
};
