/*
 * Gives a query dataset its SQL text, kept as lines, and its parameters, kept under upper-cased
 * names with a kind. Substituted joins the lines with CR LF and replaces :NAME placeholders in one
 * pass, escaping through the connection where the kind asks for it. InternalOpen hands the
 * substituted text to the base dataset to read rows. ExecSQL splits that text with
 * SplitSQLStatements and runs each piece through the base ExecSQL, pairing it with the piece of
 * the masked text at the same index. RunStatements and RunScriptFiles build short-lived queries on
 * a given database.
 */
#include "uni_sql_query.h"

#include <QFileInfo>
#include <memory>

#include "exceptions.h"
#include "text_file.h"

namespace {

// Letters and digits of any script count, so a placeholder name may hold accented letters.
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Only a to z are folded, so "nev" and "NEV" match while "á" and "Á" stay different names.
QChar AsciiUpper(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 'a' + 'A') : c; }

bool SameName(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

QString AsciiUpper(const QString& text) {
  QString out = text;
  for (QChar& c : out) c = AsciiUpper(c);
  return out;
}

// Every character up to the space, control characters included, counts as blank, both for trimming
// and for telling whether a piece is empty.
bool IsBlank(QChar c) { return c.unicode() <= ' '; }

QString TrimBlanks(QStringView text) {
  qsizetype from = 0, to = text.size();
  while (from < to && IsBlank(text[from])) ++from;
  while (to > from && IsBlank(text[to - 1])) --to;
  return text.mid(from, to - from).toString();
}

}  // namespace

QString DateToSQL(const QDate& date) {
  const QDate d = date.isValid() ? date : QDate(1900, 1, 1);
  return QStringLiteral("'%1-%2-%3'")
      .arg(d.year(), 4, 10, QChar(u'0'))
      .arg(d.month(), 2, 10, QChar(u'0'))
      .arg(d.day(), 2, 10, QChar(u'0'));
}

QStringList SplitSQLStatements(const QString& script) {
  enum State { Normal, Quoted, Backtick, LineComment, BlockComment };
  QStringList out;
  State state = Normal;
  QChar quote;
  bool content = false;  // the piece holds more than blanks and comments
  qsizetype start = 0;
  const qsizetype n = script.size();
  // Appends the piece from start up to end only when it held content. For "  ; SELECT 1 ;" the
  // first piece holds only blanks and is dropped, and the second gives "SELECT 1". The tail after
  // the last ";" is empty and is dropped too.
  auto finish = [&](qsizetype end) {
    if (content) out << TrimBlanks(QStringView(script).mid(start, end - start));
    content = false;
  };
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = script[i];
    const QChar next = i + 1 < n ? script[i + 1] : QChar();
    switch (state) {
      case Normal:
        if (c == u';') {
          finish(i);
          start = i + 1;
        } else if (c == u'\'' || c == u'"') {
          state = Quoted;
          quote = c;
          content = true;
        } else if (c == u'`') {
          state = Backtick;
          content = true;
        } else if (c == u'#' ||
                   (c == u'-' && next == u'-' && (i + 2 >= n || IsBlank(script[i + 2])))) {
          state = LineComment;
        } else if (c == u'/' && next == u'*') {
          state = BlockComment;
          // "/*! ... */" is run by the server.
          if (i + 2 < n && script[i + 2] == u'!') content = true;
          ++i;
        } else if (!IsBlank(c)) {
          content = true;
        }
        break;
      case Quoted:
        // A backslash skips the next character, so \' or \" does not end the quote.
        if (c == u'\\')
          ++i;
        else if (c == quote)
          state = Normal;  // a doubled quote closes and opens again
        break;
      case Backtick:
        if (c == u'`') state = Normal;
        break;
      case LineComment:
        if (c == u'\n') state = Normal;
        break;
      case BlockComment:
        if (c == u'*' && next == u'/') {
          state = Normal;
          ++i;
        }
        break;
    }
  }
  finish(n);
  return out;
}

TUniSQLQuery::TUniSQLQuery(QObject* owner) : Tunisqldataset(owner) {}

TUniSQLQuery::~TUniSQLQuery() { CloseOnDestroy(); }

// One trailing newline is dropped, so "a\nb\n" gives two lines and not a last empty one; the empty
// text gives no lines.
void TUniSQLQuery::SetSQL(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (t.endsWith(u'\n')) t.chop(1);
  m_sql = t.isEmpty() ? QStringList() : t.split(u'\n');
}

void TUniSQLQuery::LoadSQLFromFile(const QString& fileName) {
  // The text-file driver makes a missing file; a missing script is an error, not an empty one.
  if (!QFileInfo(fileName).isFile())
    throw EInOutError(2, QStringLiteral("A fájl nem nyitható meg: ") + fileName);
  QStringList lines;
  LoadStringsFromFile(lines, fileName, CodePage::Utf8);
  m_sql = lines;
}

void TUniSQLQuery::SetParam(const QString& name, const QString& value) {
  Set(name, value, Kind::Raw);
}

void TUniSQLQuery::SetParamEscaped(const QString& name, const QString& value) {
  Set(name, value, Kind::Escaped);
}

void TUniSQLQuery::SetParamSecret(const QString& name, const QString& value) {
  Set(name, value, Kind::Secret);
}

// A name already set, in any ASCII case, keeps its place and takes the new value and kind, so the
// list never holds two matching names.
void TUniSQLQuery::Set(const QString& name, const QString& value, Kind kind) {
  for (Param& p : m_params) {
    if (SameName(p.name, name)) {
      p.value = value;
      p.kind = kind;
      return;
    }
  }
  m_params.push_back({AsciiUpper(name), value, kind});
}

bool TUniSQLQuery::HasSecret() const {
  for (const Param& p : m_params)
    if (p.kind == Kind::Secret) return true;
  return false;
}

QString TUniSQLQuery::Substituted(bool masked) const {
  QString text;
  // Every line, the last one too, ends with CR LF.
  for (const QString& line : m_sql) text += line + QStringLiteral("\r\n");
  if (m_params.empty()) return text;
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    // A colon not followed by a name character is copied as it is, so ":=" or a lone ":" stays.
    if (text[i] != u':' || i + 1 >= n || !IsNameChar(text[i + 1])) {
      out += text[i++];
      continue;
    }
    qsizetype end = i + 1;
    while (end < n && IsNameChar(text[end])) ++end;
    const QStringView name = QStringView(text).mid(i + 1, end - i - 1);
    const Param* param = nullptr;
    for (const Param& p : m_params)
      if (SameName(p.name, name)) param = &p;
    if (!param) {
      out += QStringView(text).mid(i, end - i);
    } else if (param->kind == Kind::Secret && masked) {
      out += QStringLiteral("********");
    } else if (param->kind != Kind::Raw) {
      // Raises before escaping while disconnected; the escaping is done by the connection the
      // query runs on.
      CheckedHandle();
      out += Database()->EscapeString(param->value);
    } else {
      out += param->value;
    }
    i = end;
  }
  return out;
}

void TUniSQLQuery::InternalOpen() {
  // The second text is the masked form; it is passed only when a secret is set and is empty
  // otherwise.
  SetStatementText(SubstitutedText(), HasSecret() ? Substituted(true) : QString());
  Tunisqldataset::InternalOpen();
}

void TUniSQLQuery::ExecSQL() {
  // Raises on a closed connection before anything is split or sent.
  CheckedHandle();
  const QStringList statements = SplitSQLStatements(SubstitutedText());
  // A secret stands between quotes, so the masked text splits the same way.
  const QStringList traced = HasSecret() ? SplitSQLStatements(Substituted(true)) : QStringList();
  for (qsizetype i = 0; i < statements.size(); ++i) {
    SetStatementText(statements[i],
                     HasSecret() ? traced.value(i, QStringLiteral("********")) : QString());
    Tunisqldataset::ExecSQL();
  }
}

void RunStatements(TUniSQLDatabase& database, const QStringList& sql) {
  TUniSQLQuery q;
  q.SetDatabase(&database);
  q.SetSQL(sql);
  q.ExecSQL();
}

void RunScriptFiles(TUniSQLDatabase& database, const QStringList& fileNames) {
  // Every file is loaded before any runs, so an unreadable file raises while nothing has been done
  // yet. The queries are held by pointer because QObjects cannot be copied.
  std::vector<std::unique_ptr<TUniSQLQuery>> scripts;
  for (const QString& fileName : fileNames) {
    scripts.push_back(std::make_unique<TUniSQLQuery>());
    scripts.back()->SetDatabase(&database);
    scripts.back()->LoadSQLFromFile(fileName);
  }
  for (const auto& script : scripts) script->ExecSQL();
}
