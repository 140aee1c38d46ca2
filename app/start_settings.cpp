/*
 * Reads and writes the connection settings and the per-user settings in INI files through
 * TMemoryIniFile. It also copies connection settings to and from a TUniSQLDatabase, and checks
 * ports, user names and the "/ADOSZ=" argument. LoadConnectionSettings writes the four connection
 * keys back so the file lists them all, except when the file is empty or failed to load.
 */
#include "start_settings.h"

#include <QFileInfo>

#include "company_databases.h"
#include "memory_ini_file.h"
#include "uni_sql_database.h"

QString CleanUserName(const QString& name) {
  QString out;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if (u < u'0' || u == u'.' || u == u',' || u == u'/' || u == u'\\' || u == u':' || u == u' ')
      continue;
    if (u < 0x80 ? !(c.isLetterOrNumber() || u == u'_') : !c.isLetterOrNumber()) continue;
    out += c;
  }
  return out;
}

ConnectionSettings LoadConnectionSettings(const QString& iniFileName, QString* emptyFile) {
  ConnectionSettings s;
  TMemoryIniFile ini(iniFileName);
  QStringList content;
  ini.GetStrings(content);
  // What an emptied file held is not known: the defaults are not written over it.
  const bool empty = content.isEmpty() && !ini.LoadFailed() && QFileInfo::exists(ini.FileName());
  if (emptyFile) *emptyFile = empty ? ini.FileName() : QString();
  s.Host = ini.ReadString("INI", "HOST", s.Host);
  s.Port = ini.ReadString("INI", "PORT", s.Port);
  s.User = ini.ReadString("INI", "USER", s.User);
  s.Password = ini.ReadString("INI", "PASSWORD", s.Password);
  // The timeouts are only read, never written back; each is 0 when absent.
  s.ConnectTimeout = ini.ReadInteger("INI", "CONNECT_TIMEOUT", 0);
  s.QueryTimeout = ini.ReadInteger("INI", "QUERY_TIMEOUT", 0);
  // An emptied file, or one that failed to load, is left untouched.
  if (empty || ini.LoadFailed()) return s;
  ini.WriteString("INI", "HOST", s.Host);
  ini.WriteString("INI", "PORT", s.Port);
  ini.WriteString("INI", "USER", s.User);
  ini.WriteString("INI", "PASSWORD", s.Password);
  ini.UpdateFile();
  return s;
}

void SaveConnectionSettings(const QString& iniFileName, const ConnectionSettings& s) {
  TMemoryIniFile ini(iniFileName);
  ini.WriteString("INI", "HOST", s.Host);
  ini.WriteString("INI", "PORT", s.Port);
  ini.WriteString("INI", "USER", s.User);
  ini.WriteString("INI", "PASSWORD", s.Password);
  ini.UpdateFile();
}

QString EmptySettingsFileMessage(const QString& iniFileName) {
  return QStringLiteral("A kapcsolat beállításait tartalmazó fájl üres: ") + iniFileName +
         QStringLiteral(
             "\nA program az alapbeállításokkal (Localhost, 3306, root) indul, és a fájlt nem "
             "írja felül. A helyes beállításokat a Szervíz menü „SQL beállítások” pontjában "
             "adhatja meg.");
}

void ApplyConnectionSettings(const ConnectionSettings& s, TUniSQLDatabase& db) {
  db.SetHost(s.Host);
  db.SetPort(s.Port);
  db.SetUser(s.User);
  db.Setpassword(s.Password);
}

void ApplyTimeouts(const ConnectionSettings& s) {
  TUniSQLDatabase::SetTimeouts(s.ConnectTimeout, s.QueryTimeout);
}

ConnectionSettings ConnectionSettingsOf(const TUniSQLDatabase& db) {
  ConnectionSettings s;
  s.Host = db.Host();
  s.Port = db.Port();
  s.User = db.User();
  s.Password = db.password();
  return s;
}

bool IsValidPort(const QString& port) {
  bool ok = false;
  const int n = port.trimmed().toInt(&ok);
  // " 3306 " passes after trimming; "0", "70000" and an empty or non-numeric text fail.
  return ok && n >= 1 && n <= 65535;
}

UserSettings LoadUserSettings(const QString& iniFileName) {
  UserSettings s;
  TMemoryIniFile ini(iniFileName);
  const QString alias = ini.ReadString("USERINI", "DATALIAS", s.DataAlias).trimmed().toUpper();
  // The alias is trimmed and upper-cased; anything that is not a company database name becomes
  // empty.
  s.DataAlias = IsCompanyDatabaseName(alias) ? alias : QString();
  // Stored as percent, so 100 gives 1.0 and 125 gives 1.25.
  s.GridScale = ini.ReadInteger("USERINI", "GRSZORZO", 100) / 100.0;
  s.FontScale = ini.ReadInteger("USERINI", "FONTSZORZO", 100) / 100.0;
  s.CrTabMode = ini.ReadInteger("USERINI", "CR_TAB", 2);
  return s;
}

void SaveDataAlias(const QString& iniFileName, const QString& dataAlias) {
  TMemoryIniFile ini(iniFileName);
  ini.WriteString("USERINI", "DATALIAS", dataAlias);
  ini.UpdateFile();
}

QString TaxNumberFromArgument(const QString& argument) {
  if (!argument.startsWith(QLatin1String("/ADOSZ="))) return {};
  // At most 20 characters after the 7-character prefix, kept untrimmed: "/ADOSZ=12345678-1-42"
  // gives "12345678-1-42". A blank value gives an empty string.
  const QString tax = argument.mid(7, 20);
  return tax.trimmed().isEmpty() ? QString() : tax;
}
