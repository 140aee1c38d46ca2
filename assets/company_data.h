#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class TUniSQLDatabase;
class TUniSQLTable;

// The company's own record (CEG) and its calculation-precision periods (PONTOSOK) as the
// company data form saves them.

// One period as a grid row shows it: a null date is an empty one.
struct TPrecisionPeriod {
  QDate From;
  QDate To;
  QString Code;
  bool Empty() const { return !From.isValid() && !To.isValid() && Code.trimmed().isEmpty(); }
};

// The rows' date checks, numbered from 1, every failing row in order: "Hibás dátum viszonyok a
// 1.sorban", "Hibás dátum sorrend a 2.sorban", "Az első dátum nem megfelelő a 1.sorban". An
// empty row is no period: the row after it follows the filled row before it.
QStringList PeriodDateErrors(const std::vector<TPrecisionPeriod>& rows);

// The index of the first row that has a code but misses a date (-1 for none), and the message
// for it: "Hiányzik a dátum az időszakok 2. sorában!" for index 1.
int PeriodMissingDate(const std::vector<TPrecisionPeriod>& rows);
QString MissingDateMessage(int row);

inline const QString kBadPrecisionCode = QStringLiteral("Nem megfelelő pontosság kód!");
// Codes of the rows that hold a date put in upper case; an empty one takes the code of the row
// above ("N" on the first). Returns false when a code is then neither "N", "H" nor "4".
bool NormalizePeriodCodes(std::vector<TPrecisionPeriod>& rows);

// Appends the default period 2000.01.01–2100.01.01 "N" when PONTOSOK has no row.
void EnsureDefaultPeriod(TUniSQLDatabase& database);

// Puts the first row of the open company table into editing, or appends one when it has none.
void EditCompanyRow(TUniSQLTable& ceg);

// The periods of PONTOSOK, ordered by their dates.
std::vector<TPrecisionPeriod> LoadPeriods(TUniSQLDatabase& database);
// Whether two lists hold the same periods, whatever their order (empty rows aside).
bool SamePeriods(std::vector<TPrecisionPeriod> a, std::vector<TPrecisionPeriod> b);
// The periods as they now stand with the user's changes on top: read is what the form showed,
// typed what it shows now. A period is named by its first date; one the user added, changed or
// removed is taken so, every other one as now. Ordered by date.
std::vector<TPrecisionPeriod> MergePeriods(const std::vector<TPrecisionPeriod>& read,
                                           const std::vector<TPrecisionPeriod>& typed,
                                           const std::vector<TPrecisionPeriod>& now);

// One piece of work: posts the company row being edited or appended in ceg, and replaces the
// rows of PONTOSOK with the non-empty periods, when PONTOSOK still holds the periods read (as
// the form read them). Either all is stored or nothing (the error is raised; a company row
// whose post had gone through is edited again with what was typed). Periods changed meanwhile
// raise ERowChanged, periodsNow (when given) holding them as they now stand and ceg read again.
void SaveCompanyData(TUniSQLTable& ceg, const std::vector<TPrecisionPeriod>& read,
                     const std::vector<TPrecisionPeriod>& periods,
                     std::vector<TPrecisionPeriod>* periodsNow = nullptr);
