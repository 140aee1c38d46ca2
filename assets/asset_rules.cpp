/*
 * Holds the form rules that need no database: rates from useful lives, the next inventory number,
 * parsing and checking the rate grid, merging rate edits with what is stored, scaling by quantity,
 * recomputing item balances and the boxes each item type locks. Grid cells arrive as text and are
 * read under the C locale, with ',' also accepted as the decimal point. Rates per year travel as
 * RateRow. ByYear maps them by year for MergeRates; it drops year 0, and a later row of the same
 * year replaces an earlier one.
 */
#include "asset_rules.h"

#include <QLocale>
#include <QMap>
#include <algorithm>
#include <tuple>

#include "card_balances.h"
#include "depreciation_calculator.h"

// toInt fails on empty and non-numeric text. "-3" or "100" parse but fall outside -2..99, so *life
// is written only on success.
bool ParseLife(const QString& text, int* life) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < -2 || value > 99) return false;
  *life = value;
  return true;
}

double LifeRate(int life) {
  // -1 and -2 are returned as the rates themselves; CheckRateTable treats cells that start with -1
  // or -2 apart from ordinary rates.
  if (life == -1 || life == -2) return life;
  if (life == 0) return 0;
  const double rate = static_cast<double>(RoundHalfEven(100.0L / life));
  // Example: life 7 gives 100/7 ≈ 14.29, which after rounding still lies between 13 and 15 and so
  // becomes 14.5. Life 4 gives exactly 25.
  return rate > 13 && rate < 15 ? 14.5 : rate;
}

QList<RateRow> RatesFromLives(int year, int lifeTax, int lifeAcc) {
  QList<RateRow> rows;
  if (lifeTax == 0 && lifeAcc == 0) return rows;
  const double rateTax = LifeRate(lifeTax), rateAcc = LifeRate(lifeAcc);
  // The number of years a life spans beyond its first row: -1 spans 0 and -2 spans 1.
  const auto years = [](int life) { return life == -1 ? 0 : life == -2 ? 1 : life; };
  const int yearsTax = years(lifeTax), yearsAcc = years(lifeAcc);
  const int longest = std::max(yearsTax, yearsAcc), shortest = std::min(yearsTax, yearsAcc);
  const bool taxLong = yearsTax >= yearsAcc;
  // r runs up to longest inclusive, giving longest + 1 rows. Example: year 2020, lifeTax 5 (20)
  // and lifeAcc 4 (25) give rows 2020 to 2025, where 2020–2024 carry both rates and 2025 only tax
  // 20. With lives -1 and 4 there is one row with both rates, then four rows with acc only.
  for (int r = 0; r <= longest; ++r) {
    RateRow row;
    row.year = year + r;
    if (r <= shortest) {
      row.tax = rateTax;
      row.acc = rateAcc;
    } else if (taxLong) {
      row.tax = rateTax;
    } else {
      row.acc = rateAcc;
    }
    rows << row;
  }
  return rows;
}

namespace {

bool DigitsOnly(const QString& s) {
  // Only ASCII digits count, and an empty string is not a number here.
  return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
}

// Compared as numbers of any length: without leading zeros, the longer is the larger.
QString StripZeros(const QString& s) {
  // Stops one short of the end, so an all-zero string keeps one "0": "000" gives "0" and "0042"
  // gives "42".
  int i = 0;
  while (i < s.size() - 1 && s.at(i) == QLatin1Char('0')) ++i;
  return s.mid(i);
}

}  // namespace

QString NextInventoryNumber(const QStringList& numbers) {
  QString highest;
  for (const QString& raw : numbers) {
    const QString n = raw.trimmed();
    // Numbers padded with blanks count after trimming; any with a non-digit, such as "A12", is
    // skipped.
    if (!DigitsOnly(n)) continue;
    const QString v = StripZeros(n);
    // Strings of equal length are compared as text, which for digit strings is numeric order.
    if (highest.isEmpty() || v.size() > highest.size() ||
        (v.size() == highest.size() && v > highest))
      highest = v;
  }
  if (highest.isEmpty()) highest = QStringLiteral("0");
  // Decimal increment on the digits, so no length overflows.
  QString next = highest;
  int i = next.size() - 1;
  // Example: "00199" strips to "199". The loop turns the trailing 9s into 0 and the 1 into 2,
  // giving "200", which is padded to "00200".
  for (; i >= 0; --i) {
    if (next[i] == QLatin1Char('9')) {
      next[i] = QLatin1Char('0');
    } else {
      next[i] = QChar(next[i].unicode() + 1);
      break;
    }
  }
  // When every digit carried over, "99999" becomes "100000"; rightJustified does not cut, so the
  // result keeps six characters.
  if (i < 0) next.prepend(QLatin1Char('1'));
  return next.rightJustified(5, QLatin1Char('0'));
}

bool AccountsConflict(const QString& a, const QString& b) {
  // Example: "n " against "381" conflicts. "N" against "N" does not, and neither do two accounts
  // without "N".
  const bool na = a.trimmed().toUpper() == QLatin1String("N");
  const bool nb = b.trimmed().toUpper() == QLatin1String("N");
  return na != nb;
}

int RateRowWithoutYear(const QList<RateCells>& rows) {
  const auto set = [](const QString& cell) {
    const QString text = cell.trimmed();
    // A cell counts as set only when it parses to a nonzero number. "0", blanks and text that is
    // not a number all count as empty, and so does a year of "0".
    return !text.isEmpty() && QLocale::c().toDouble(QString(text).replace(',', '.')) != 0;
  };
  for (int r = 0; r < rows.size(); ++r)
    if (!set(rows[r].year) && (set(rows[r].tax) || set(rows[r].acc))) return r;
  return -1;
}

std::optional<double> CellNumber(const QString& text) {
  bool ok = false;
  // Example: " 12,5 " gives 12.5, while "abc" and the empty string give none.
  const double v = QLocale::c().toDouble(QString(text.trimmed()).replace(',', '.'), &ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

QList<RateRow> RatesOf(const QList<RateCells>& rows) {
  QList<RateRow> rates;
  for (const RateCells& row : rows) {
    // toInt gives 0 for blank or non-numeric years, so those rows are left out.
    const int year = row.year.trimmed().toInt();
    if (year != 0)
      rates << RateRow{year, CellNumber(row.tax).value_or(0), CellNumber(row.acc).value_or(0)};
  }
  return rates;
}

namespace {

QMap<int, RateRow> ByYear(const QList<RateRow>& rows) {
  QMap<int, RateRow> years;
  for (const RateRow& row : rows)
    if (row.year != 0) years.insert(row.year, row);
  return years;
}

}  // namespace

// The parameters are copies, so the caller's lists stay as they were. Rates compare by exact
// equality, and a year repeated in one list must be repeated the same way in the other.
bool SameRates(QList<RateRow> a, QList<RateRow> b) {
  for (QList<RateRow>* rows : {&a, &b}) {
    rows->removeIf([](const RateRow& r) { return r.year == 0; });
    // Sorting on all three members also puts rows with a duplicated year in a fixed order.
    std::sort(rows->begin(), rows->end(), [](const RateRow& x, const RateRow& y) {
      return std::tie(x.year, x.tax, x.acc) < std::tie(y.year, y.tax, y.acc);
    });
  }
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RateRow& x, const RateRow& y) {
    return x.year == y.year && x.tax == y.tax && x.acc == y.acc;
  });
}

// Example: read {2020: 10/10, 2021: 10/10}, typed {2020: 10/20, 2022: 5/5} and now {2020: 15/10,
// 2021: 10/10} give {2020: 15/20, 2022: 5/5}. 2021 was deleted and 2022 added. For 2020 the user
// changed only acc, so tax keeps the stored 15.
QList<RateRow> MergeRates(const QList<RateRow>& read, const QList<RateRow>& typed,
                          const QList<RateRow>& now) {
  const QMap<int, RateRow> before = ByYear(read), mine = ByYear(typed);
  QMap<int, RateRow> result = ByYear(now);
  // A year the user removed is removed even when another workstation has changed its rates since.
  for (const int year : before.keys())
    if (!mine.contains(year)) result.remove(year);
  for (const RateRow& row : mine) {
    if (!before.contains(row.year)) {
      result.insert(row.year, row);
      continue;
    }
    const RateRow& was = before[row.year];
    if (row.tax == was.tax && row.acc == was.acc) continue;
    // When the year is gone from now, the user's change is applied to the row as it was read.
    RateRow merged = result.value(row.year, was);
    if (row.tax != was.tax) merged.tax = row.tax;
    if (row.acc != was.acc) merged.acc = row.acc;
    result.insert(row.year, merged);
  }
  // QMap values come out in key order, hence ordered by year.
  return result.values();
}

// Blank years are skipped. A repeated year that is above "1900" as text stops the check at once,
// with no questions. Only rows whose year as a number exceeds 1900 feed the counts of each law:
// rows counts nonzero rates, oneSum marks a cell starting with "-1", and twoYear counts cells
// starting with "-2".
RateCheck CheckRateTable(const QList<RateCells>& rows) {
  RateCheck check;
  struct Law {
    int rows = 0, twoYear = 0, twoYearNonZero = 0;
    double sum = 0;
    bool oneSum = false;
  } laws[2];
  QStringList years;
  for (const RateCells& row : rows) {
    const QString year = row.year.trimmed();
    if (year.isEmpty()) continue;
    if (year > QLatin1String("1900") && years.contains(year)) {
      check.duplicateYear = year;
      return check;
    }
    years << year;
    if (year.toInt() <= 1900) continue;
    const QString cells[2] = {row.tax.trimmed(), row.acc.trimmed()};
    for (int l = 0; l < 2; ++l) {
      if (cells[l].isEmpty()) continue;
      const double rate = QLocale::c().toDouble(QString(cells[l]).replace(',', '.'));
      if (rate != 0) {
        ++laws[l].rows;
        laws[l].sum += rate;
      }
      if (cells[l].left(2) == QLatin1String("-1")) laws[l].oneSum = true;
      if (cells[l].left(2) == QLatin1String("-2")) {
        ++laws[l].twoYear;
        if (rate != 0) ++laws[l].twoYearNonZero;
      }
    }
  }
  const QString more = QStringLiteral("\r\n\r\nFolytatás?");
  const QString error = QStringLiteral("HIBA!");
  // Questions come in this order: one-sum for tax then acc, two-year for tax then acc, then the
  // sum warnings.
  for (const Law& law : laws)
    if (law.oneSum && law.rows != 1) {
      check.questions << QStringLiteral(
                             "Egy összegben történő leírás a táblázatban csak egy sorban adható "
                             "meg!") +
                             more;
      check.titles << error;
    }
  for (const Law& law : laws)
    if (law.twoYear > 0 && !(law.twoYear == 2 && law.rows == law.twoYearNonZero)) {
      check.questions << QStringLiteral(
                             "Két naptári évben történő leírás a táblázatban csak két sorban "
                             "adható meg!") +
                             more;
      check.titles << error;
    }
  const QString lead[2] = {
      QStringLiteral("Az adótörvény szerinti leírási kulcsok táblázatában megadott százalékok "
                     "összege nem éri el a 100%-ot, hanem "),
      QStringLiteral("A számviteli törv. szerinti leírási kulcsok táblázatában megadott "
                     "százalékok összege nem éri el a 100%-ot, hanem ")};
  for (int l = 0; l < 2; ++l)
    if (!laws[l].oneSum && laws[l].twoYear == 0 && laws[l].sum < 99) {
      check.questions << lead[l] +
                             QString::number(laws[l].sum, 'g', QLocale::FloatingPointShortest) +
                             QStringLiteral("%") + more;
      check.titles << QStringLiteral("FIGYELEM!");
    }
  return check;
}

double ScaleByQuantity(double amount, double oldQuantity, double newQuantity) {
  if (oldQuantity == 0 || newQuantity == oldQuantity) return amount;
  // The ratio is taken in long double before the product is rounded. Example: 1000 with the
  // quantity going from 4 to 3 gives 750.
  const long double ratio = static_cast<long double>(newQuantity) / oldQuantity;
  return static_cast<double>(RoundHalfEven(amount * ratio));
}

void RecomputeItem(ItemAmounts& item, const PreviousBalances& previous, bool activated) {
  // Each balance is the previous one, less the decrease, plus the increase, summed in long double.
  // Example: previous BRUTTO 1000 with BRUTTOCSOK 200 and BRUTTONOV 0 gives 800.
  item.BRUTTO = static_cast<double>(static_cast<long double>(previous.BRUTTO) - item.BRUTTOCSOK +
                                    item.BRUTTONOV);
  item.ECS =
      static_cast<double>(static_cast<long double>(previous.ECS) - item.ECSCSOKK + item.ECSNOV);
  item.ECSSZ =
      static_cast<double>(static_cast<long double>(previous.ECSSZ) - item.ECSCSSZ + item.ECSNSZ);
  item.NETTO = activated ? item.BRUTTO - item.ECS : 0;
  item.NETTOSZ = activated ? item.BRUTTO - item.ECSSZ : 0;
}

ItemTypeRule ItemTypeRuleOf(QChar type) {
  using namespace ItemBox;
  ItemTypeRule rule;
  rule.caption = ItemTypeCaption(type);
  // A type outside Latin-1 gives 0 from toLatin1; like any unlisted type, it locks nothing and
  // keeps the caption from ItemTypeCaption.
  switch (type.toLatin1()) {
    case '0':
    case '1':
    case '3':
      rule.locked = Depreciation;
      break;
    case '2':
      rule.locked = Quantity | Gross | Depreciation;
      break;
    case '4':
    case '8':
    case '9':
      rule.locked = Gross;
      break;
    case '5':
    case '6':
    case '7':
      // Types 5, 6 and 7 lock no box but are closing items.
      rule.closing = true;
      break;
    case 'A':
    case 'B':
      rule.locked = Gross | Depreciation;
      break;
    case 'C':
      rule.locked = BruttoNov | Depreciation;
      break;
    case 'D':
      rule.locked = BruttoCsok | Depreciation;
      break;
    case 'R':
      rule.caption = QStringLiteral("Részleges Eladás");
      break;
  }
  return rule;
}
