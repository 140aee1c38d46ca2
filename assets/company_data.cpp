/*
 * Checks, normalizes and stores the company's own record and its calculation-precision periods.
 * The check functions work on grid rows alone, without the database. LoadPeriods gives the list
 * the form shows. SaveCompanyData later compares that list with PONTOSOK, read again under a row
 * lock, so a change made meanwhile by another workstation is reported rather than written over.
 * MergePeriods then lays the user's edits over the periods that clash reports, and the company row
 * is posted and the period rows replaced inside one transaction.
 */
#include "company_data.h"

#include <algorithm>
#include <tuple>

#include "exceptions.h"
#include "transaction.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

namespace {

// The number sits right against the suffix with no space, so ("Hibás dátum sorrend a ", 2) gives
// "Hibás dátum sorrend a 2.sorban".
QString RowMessage(const char* text, int row) {
  return QString::fromUtf8(text) + QString::number(row) + QStringLiteral(".sorban");
}

}  // namespace

QStringList PeriodDateErrors(const std::vector<TPrecisionPeriod>& rows) {
  QStringList errors;
  const TPrecisionPeriod* previous = nullptr;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TPrecisionPeriod& r = rows[i];
    if (r.Empty()) continue;
    const int number = int(i) + 1;
    // An empty date counts as day 0, before every filled one.
    if (r.From.isValid() && (!r.To.isValid() || r.To < r.From))
      errors << RowMessage("Hibás dátum viszonyok a ", number);
    // Consecutive periods must touch: after a previous To of 2000.12.31, a From of 2001.01.01
    // passes, while 2001.01.02 or 2000.12.31 fails. A row holding only a code is not empty, so it
    // becomes previous, and its null To makes the next dated row fail here.
    if (previous && r.From.isValid() && r.From.addDays(-1) != previous->To)
      errors << RowMessage("Hibás dátum sorrend a ", number);
    if (r.To.isValid() && !r.From.isValid())
      errors << RowMessage("Az első dátum nem megfelelő a ", number);
    previous = &r;
  }
  return errors;
}

int PeriodMissingDate(const std::vector<TPrecisionPeriod>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].Code.trimmed().isEmpty() && (!rows[i].From.isValid() || !rows[i].To.isValid()))
      return int(i);
  return -1;
}

QString MissingDateMessage(int row) {
  return QStringLiteral("Hiányzik a dátum az időszakok %1. sorában!").arg(row + 1);
}

bool NormalizePeriodCodes(std::vector<TPrecisionPeriod>& rows) {
  bool ok = true;
  // above carries the last normalized code, even an invalid one. For example, "h", "", " 4" become
  // "H", "H", "4", while "x", "" become "X", "X" and both fail. The loop goes on after a failure,
  // so every dated row is normalized.
  QString above = QStringLiteral("N");
  for (TPrecisionPeriod& r : rows) {
    // A row with just one of its dates set is still normalized.
    if (!r.From.isValid() && !r.To.isValid()) continue;
    r.Code = r.Code.trimmed().toUpper();
    if (r.Code.isEmpty()) r.Code = above;
    if (r.Code != QStringLiteral("N") && r.Code != QStringLiteral("H") &&
        r.Code != QStringLiteral("4"))
      ok = false;
    above = r.Code;
  }
  return ok;
}

void EnsureDefaultPeriod(TUniSQLDatabase& database) {
  // One statement: two workstations opening the form at once still leave one default.
  RunStatements(database,
                QStringLiteral("INSERT INTO PONTOSOK (PDATUM1, PDATUM2, PONTOS) SELECT "
                               "'2000-01-01', '2100-01-01', 'N' FROM DUAL WHERE NOT EXISTS "
                               "(SELECT 1 FROM PONTOSOK)"));
}

void EditCompanyRow(TUniSQLTable& ceg) {
  ceg.First();
  if (ceg.IsEmpty())
    ceg.Append();
  else
    ceg.Edit();
}

namespace {

std::vector<TPrecisionPeriod> ReadPeriods(TUniSQLDatabase& database, bool forUpdate) {
  TUniSQLQuery q;
  q.SetDatabase(&database);
  q.SetSQL(QStringLiteral("SELECT PDATUM1, PDATUM2, PONTOS FROM PONTOSOK ORDER BY PDATUM1, "
                          "PDATUM2, PONTOS") +
           (forUpdate ? QStringLiteral(" FOR UPDATE") : QString()));
  q.Open();
  std::vector<TPrecisionPeriod> periods;
  for (q.First(); !q.Eof(); q.Next())
    periods.push_back({q.Fields(0)->AsDate(), q.Fields(1)->AsDate(), q.Fields(2)->AsString()});
  return periods;
}

bool SamePeriod(const TPrecisionPeriod& a, const TPrecisionPeriod& b) {
  // Codes are compared trimmed and dates exactly, so a null date equals only another null date.
  return a.From == b.From && a.To == b.To && a.Code.trimmed() == b.Code.trimmed();
}

bool PeriodBefore(const TPrecisionPeriod& a, const TPrecisionPeriod& b) {
  return std::tie(a.From, a.To, a.Code) < std::tie(b.From, b.To, b.Code);
}

}  // namespace

std::vector<TPrecisionPeriod> LoadPeriods(TUniSQLDatabase& database) {
  return ReadPeriods(database, false);
}

bool SamePeriods(std::vector<TPrecisionPeriod> a, std::vector<TPrecisionPeriod> b) {
  // The lists are taken by value, so the caller's lists keep their empty rows and order. The
  // four-iterator std::equal returns false when the counts differ.
  for (auto* rows : {&a, &b}) {
    std::erase_if(*rows, [](const TPrecisionPeriod& p) { return p.Empty(); });
    std::sort(rows->begin(), rows->end(), PeriodBefore);
  }
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SamePeriod);
}

std::vector<TPrecisionPeriod> MergePeriods(const std::vector<TPrecisionPeriod>& read,
                                           const std::vector<TPrecisionPeriod>& typed,
                                           const std::vector<TPrecisionPeriod>& now) {
  const auto named = [](const std::vector<TPrecisionPeriod>& rows, const QDate& from) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const TPrecisionPeriod& p) { return !p.Empty() && p.From == from; });
  };
  std::vector<TPrecisionPeriod> result;
  for (const TPrecisionPeriod& p : now)
    if (!p.Empty() && !(named(read, p.From) && !named(typed, p.From))) result.push_back(p);
  // A typed period equal to a read one is left as the user found it and yields to now; any other
  // replaces every current period of the same first date. Read {2000.01.01 N}, typed {2000.01.01
  // H}, now {2000.01.01 N, 2005.01.01 N} gives {2000.01.01 H, 2005.01.01 N}.
  for (const TPrecisionPeriod& p : typed) {
    if (p.Empty() || std::any_of(read.begin(), read.end(),
                                 [&](const TPrecisionPeriod& r) { return SamePeriod(r, p); }))
      continue;
    std::erase_if(result, [&](const TPrecisionPeriod& r) { return r.From == p.From; });
    result.push_back(p);
  }
  std::sort(result.begin(), result.end(), PeriodBefore);
  return result;
}

void SaveCompanyData(TUniSQLTable& ceg, const std::vector<TPrecisionPeriod>& read,
                     const std::vector<TPrecisionPeriod>& periods,
                     std::vector<TPrecisionPeriod>* periodsNow) {
  TUniSQLDatabase& database = *ceg.Database();
  // The state is taken before Post so that the handler can return ceg to the same kind of editing.
  const TUniSQLTable::TEditState typed = ceg.EditState();
  try {
    TTransaction transaction(database);
    // Periods another workstation changed since the form read them are not written over; the
    // rows read stay locked until the work ends.
    const std::vector<TPrecisionPeriod> now = ReadPeriods(database, true);
    // On a mismatch nothing is written, and the ERowChanged passes through the handler below.
    if (!SamePeriods(now, read)) {
      if (periodsNow) *periodsNow = now;
      ceg.ReadRowAgain();
      throw ERowChanged();
    }
    // Posting inside the transaction lets a rollback undo the company row too.
    ceg.Post();
    // The periods are replaced wholesale instead of being matched row by row.
    RunStatements(database, QStringLiteral("DELETE FROM PONTOSOK"));
    for (const TPrecisionPeriod& p : periods) {
      if (p.Empty()) continue;
      TUniSQLQuery insert;
      insert.SetDatabase(&database);
      insert.SetSQL(
          QStringLiteral("INSERT INTO PONTOSOK (PDATUM1, PDATUM2, PONTOS) VALUES "
                         "(:PD1, :PD2, ':PKOD')"));
      insert.SetParam(QStringLiteral("PD1"), DateToSQL(p.From));
      insert.SetParam(QStringLiteral("PD2"), DateToSQL(p.To));
      insert.SetParamEscaped(QStringLiteral("PKOD"), p.Code);
      insert.ExecSQL();
    }
    transaction.Commit();
  } catch (...) {
    // Rolled back: a company row whose post went through is edited again with what was typed.
    if (ceg.State() == dsBrowse) {
      // A failing ResumeEdit is swallowed so that the original error is the one rethrown.
      try {
        ceg.ResumeEdit(typed);
      } catch (...) {
      }
    }
    throw;
  }
}
