/*
 * Checks DepreciationCalculator::ProcessAsset against hand-worked figures. CardBuilder collects
 * card items and yearly rates, and build() runs ComputeCardBalances so each item carries the gross
 * and the two nets a real recalculation would store. The fixture builds a calculator from its
 * precision periods and gathers every message into messages. expectLines then compares each
 * returned run line's span, day count and two write-off amounts. In every case the per-piece
 * amount is the yearly amount scaled by days over the days of that year and rounded half to even.
 */
#include <gtest/gtest.h>

#include "card_balances.h"
#include "depreciation_calculator.h"

namespace {

// Invalid text yields an invalid QDate, so a mistyped date shows up as a failed comparison.
QDate d(const char* text) { return QDate::fromString(text, "yyyy.MM.dd"); }

// A card built from items with the balances the recalculation would store.
struct CardBuilder {
  AssetCard card;
  QList<BalanceItem> items;
  // The argument becomes MARERTEK, which the accounting write-off may not go below.
  CardBuilder(double marertek) {
    card.LELTSZAM = "00001";
    card.MARERTEK = marertek;
  }
  // Only the entered amounts are set here; the balances are filled in by build().
  CardBuilder& add(const char* date, char type, double grossIn = 0, double tax = 0,
                   double acc = 0) {
    BalanceItem i;
    i.DATUM = d(date);
    i.TIPUS = QLatin1Char(type);
    i.BRUTTONOV = grossIn;
    i.ECSNOV = tax;
    i.ECSNSZ = acc;
    items << i;
    return *this;
  }
  CardBuilder& rate(int year, double tax, double acc) {
    card.rates[year] = {tax, acc};
    return *this;
  }
  // Balances are recomputed on each call, so items added after an earlier build are included.
  AssetCard build() {
    MasterDates m;
    ComputeCardBalances(items, m);
    card.items.clear();
    for (const BalanceItem& i : items)
      card.items << CardItem{i.DATUM, i.TIPUS, i.NETTO, i.NETTOSZ, i.BRUTTO};
    return card;
  }
};

struct Expected {
  const char* from;
  const char* to;
  int days;
  double acc;
  double tax;
};

// Stops at a count mismatch; otherwise the streamed k tells which line failed.
void expectLines(const QList<RunLine>& lines, std::initializer_list<Expected> expected) {
  ASSERT_EQ(lines.size(), int(expected.size()));
  int k = 0;
  for (const Expected& e : expected) {
    const RunLine& l = lines[k++];
    EXPECT_EQ(l.DATUMTOL, d(e.from)) << k;
    EXPECT_EQ(l.DATUMIG, d(e.to)) << k;
    EXPECT_EQ(l.NAPOK, e.days) << k;
    EXPECT_EQ(l.ECSSZ, e.acc) << k;
    EXPECT_EQ(l.ECSA, e.tax) << k;
  }
}

class Calculator : public ::testing::Test {
 protected:
  QStringList messages;
  QList<PrecisionPeriod> periods;
  QList<RunLine> run(const AssetCard& card, const char* runDate) {
    DepreciationCalculator calc(periods, [this](const QString& m) { messages << m; });
    return calc.ProcessAsset(card, d(runDate));
  }
};

// Tax 14.5% of 1,000,000 is 145,000 a year, and 145,000 × 184 / 366 gives 72,896. Accounting 20%
// is taken of the gross less the salvage value, so 180,000 × 184 / 366 gives 90,492. For 2005, 181
// of 365 days give 71,904 and 89,260.
TEST_F(Calculator, PiecesCutAtYearEndFromLastWriteOff) {
  CardBuilder b(100000);
  b.add("2004.03.10", '0', 1000000)
      .add("2004.07.01", '2')
      .rate(2004, 14.5, 20)
      .rate(2005, 14.5, 20);
  expectLines(run(b.build(), "2005.06.30"), {{"2004.07.01", "2004.12.31", 184, 90492, 72896},
                                             {"2005.01.01", "2005.06.30", 181, 89260, 71904}});
  // The run's write-off item, then the next run starts the day after it.
  b.add("2005.06.30", '4', 0, 144800, 179752);
  const AssetCard card = b.build();
  EXPECT_EQ(card.items.last().NETTO, 855200);
  EXPECT_EQ(card.items.last().NETTOSZ, 820248);
  // The base is still the gross: 145,000 × 184 / 365 gives 73,096 and 180,000 × 184 / 365 gives
  // 90,740.
  expectLines(run(card, "2005.12.31"), {{"2005.07.01", "2005.12.31", 184, 90740, 73096}});
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Calculator, HalvesRoundToEven) {
  // 10% of 1825 over 5 of 365 days is 2.5, which rounds to 2. 1095 gives 1.5 → 2, 3285 gives 4.5 →
  // 4 and 5475 gives 7.5 → 8.
  const std::pair<double, double> cases[] = {{1825, 2}, {1095, 2}, {3285, 4}, {5475, 8}};
  for (auto [gross, expected] : cases) {
    CardBuilder b(0);
    b.add("2005.12.01", '0', gross).add("2005.12.27", '2').rate(2005, 10, 10);
    expectLines(run(b.build(), "2005.12.31"),
                {{"2005.12.27", "2005.12.31", 5, expected, expected}});
  }
  EXPECT_EQ(RoundHalfEven(-0.5L), 0);
  EXPECT_EQ(FormatParamNum(-1), "-1.00");
  EXPECT_EQ(FormatParamNum(12345.5), "12345.50");
}

// The first piece at 1,200,000 gives 240,000 × 181 / 365 = 119,014 tax. The second piece at
// 1,565,000 gives 313,000 × 184 / 365 = 157,786.
TEST_F(Calculator, ValueIncreaseCutsThePiece) {
  CardBuilder b(0);
  b.add("2004.12.20", '0', 1200000)
      .add("2005.01.01", '2')
      .add("2005.07.01", '3', 365000)
      .rate(2005, 20, 10);
  const QList<RunLine> lines = run(b.build(), "2005.12.31");
  expectLines(lines, {{"2005.01.01", "2005.06.30", 181, 59507, 119014},
                      {"2005.07.01", "2005.12.31", 184, 78893, 157786}});
  EXPECT_EQ(lines[1].BRUTTO, 1565000);
  // The second piece starts from the nets the first one left.
  EXPECT_EQ(lines[1].NETTOSZ, 1565000 - 59507 - 78893);
}

// A piece that starts on a date starts from the balances after every item of that date: a value
// loss ("8") entered on the day of the activation or of an increase lowers the net that a
// one-sum rate writes off.
TEST_F(Calculator, APieceStartsFromTheBalancesAfterEveryItemOfItsDate) {
  // Rate -1 writes off the whole net: 1000 less the 100 loss entered on the activation day gives
  // 900.
  CardBuilder activated(0);
  activated.add("2004.01.01", '0', 1000)
      .add("2004.06.01", '2')
      .add("2004.06.01", '8', 0, 100, 100)
      .rate(2004, -1, -1);
  expectLines(run(activated.build(), "2004.12.31"), {{"2004.06.01", "2004.12.31", 214, 900, 900}});

  CardBuilder increased(0);
  increased.add("2004.01.01", '0', 1000)
      .add("2004.01.01", '2')
      .add("2005.07.01", '3', 500)
      .add("2005.07.01", '8', 0, 200, 200)
      .rate(2004, 10, 10)
      .rate(2005, -1, -1);
  // After 2004's 100 and the first 2005 piece's 900 the net is 0. The increase adds 500 and the
  // same-day loss takes 200, leaving 300.
  expectLines(run(increased.build(), "2005.12.31"), {{"2004.01.01", "2004.12.31", 366, 100, 100},
                                                     {"2005.01.01", "2005.06.30", 181, 900, 900},
                                                     {"2005.07.01", "2005.12.31", 184, 300, 300}});
  EXPECT_TRUE(messages.isEmpty());
}

// None of these yields a line: activation on the run date leaves a single day, a scrapping stops
// the asset, and without an activation item nothing starts.
TEST_F(Calculator, SingleDayAndStoppedAssetsGiveNothing) {
  CardBuilder activatedOnRunDate(0);
  activatedOnRunDate.add("2005.01.01", '0', 1000).add("2005.12.31", '2').rate(2005, 10, 10);
  EXPECT_TRUE(run(activatedOnRunDate.build(), "2005.12.31").isEmpty());

  CardBuilder scrapped(0);
  scrapped.add("2005.01.01", '0', 1000)
      .add("2005.01.02", '2')
      .add("2005.06.01", '5')
      .rate(2005, 10, 10);
  EXPECT_TRUE(run(scrapped.build(), "2005.12.31").isEmpty());

  CardBuilder notActivated(0);
  notActivated.add("2005.01.01", '0', 1000).rate(2005, 10, 10);
  EXPECT_TRUE(run(notActivated.build(), "2005.12.31").isEmpty());
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Calculator, SpecialRatesAndCaps) {
  // -1: everything in the first part, down to the salvage value; later parts give no line.
  CardBuilder once(100);
  once.add("2004.01.01", '0', 1000).add("2004.06.01", '2').rate(2004, -1, -1).rate(2005, 10, 10);
  // The tax side ignores the salvage value and takes all 1000; the accounting side stops at 1000 −
  // 100.
  expectLines(run(once.build(), "2005.12.31"), {{"2004.06.01", "2004.12.31", 214, 900, 1000}});

  // -2: half of the current net in each part.
  CardBuilder twice(0);
  twice.add("2004.01.01", '0', 1000).add("2004.06.01", '2').rate(2004, -2, -2).rate(2005, -2, 0);
  // 2005's tax half is 250 of the 500 left; an accounting rate of 0 gives 0 but still a line.
  expectLines(run(twice.build(), "2005.12.31"), {{"2004.06.01", "2004.12.31", 214, 500, 500},
                                                 {"2005.01.01", "2005.12.31", 365, 0, 250}});

  // A high rate is capped at the net (tax) and at the salvage value (accounting).
  CardBuilder capped(300);
  capped.add("2004.01.01", '0', 1000).add("2004.01.01", '2').rate(2004, 200, 200);
  // The tax amount is capped at the net of 1000; the accounting amount is capped at 1000 less the
  // salvage value of 300.
  expectLines(run(capped.build(), "2004.12.31"), {{"2004.01.01", "2004.12.31", 366, 700, 1000}});
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Calculator, MissingRateIsReportedPerPartAndComputedAsZero) {
  CardBuilder b(0);
  b.add("2004.01.01", '0', 1000).add("2004.07.01", '2').rate(2004, 10, 10);
  // 10% of 1000 over 184 of 366 days is 50.27 → 50. The 2005 part has no rate, so it gives a line
  // of zeros and one message naming its dates.
  expectLines(run(b.build(), "2005.03.31"),
              {{"2004.07.01", "2004.12.31", 184, 50, 50}, {"2005.01.01", "2005.03.31", 90, 0, 0}});
  EXPECT_EQ(
      messages,
      QStringList{QStringLiteral(
          "Nincs megadva a leirási kulcs! Leltári szám:00001 Dátum: 2005.01.01 - 2005.03.31")});
}

// With 36,500 a year over 365 days every day is worth 100, so each amount is the day count times
// 100.
TEST_F(Calculator, PrecisionPeriodsShiftTheEnds) {
  CardBuilder b(0);
  b.add("2004.01.01", '0', 365000).add("2005.01.01", '2').rate(2005, 10, 10);
  const AssetCard card = b.build();
  // A period reaching outside the part does not apply.
  periods = {{d("2000.01.01"), d("2100.01.01"), 'N'}};
  expectLines(run(card, "2005.12.31"), {{"2005.01.01", "2005.12.31", 365, 36500, 36500}});
  periods = {{d("2005.01.01"), d("2005.12.31"), 'N'}};
  // With "N" the part shrinks to 04.01–09.30 and with "H" to 02.01–11.30; "4" leaves it unchanged.
  expectLines(run(card, "2005.12.31"), {{"2005.04.01", "2005.09.30", 183, 18300, 18300}});
  periods = {{d("2005.01.01"), d("2005.12.31"), 'H'}};
  expectLines(run(card, "2005.12.31"), {{"2005.02.01", "2005.11.30", 303, 30300, 30300}});
  periods = {{d("2005.01.01"), d("2005.12.31"), '4'}};
  expectLines(run(card, "2005.12.31"), {{"2005.01.01", "2005.12.31", 365, 36500, 36500}});
}

TEST_F(Calculator, SuspensionIsNeverWrittenOffTwice) {
  // Active 01.01-05.31 (151 days), suspended 06.01-08.31, restarted 09.01-12.31 (122 days).
  CardBuilder b(0);
  b.add("2004.12.01", '0', 365000)
      .add("2005.01.01", '2')
      .add("2005.06.01", 'A')
      .add("2005.09.01", 'B')
      .rate(2005, 10, 10);
  const QList<RunLine> lines = run(b.build(), "2005.12.31");
  expectLines(lines, {{"2005.01.01", "2005.05.31", 151, 15100, 15100},
                      {"2005.09.01", "2005.12.31", 122, 12200, 12200}});
  // The restarted span writes off from the gross again, and its net has both spans taken off.
  EXPECT_EQ(lines[1].NETTOSZ, 365000 - 15100 - 12200);

  // Two suspensions: each active span once.
  CardBuilder two(0);
  two.add("2004.12.01", '0', 365000)
      .add("2005.01.01", '2')
      .add("2005.03.01", 'A')
      .add("2005.05.01", 'B')
      .add("2005.07.01", 'A')
      .add("2005.09.01", 'B')
      .rate(2005, 10, 10);
  // Each active span becomes its own line: 59, 61 and 122 days.
  expectLines(run(two.build(), "2005.12.31"), {{"2005.01.01", "2005.02.28", 59, 5900, 5900},
                                               {"2005.05.01", "2005.06.30", 61, 6100, 6100},
                                               {"2005.09.01", "2005.12.31", 122, 12200, 12200}});

  // Still suspended on the run date: only the time before the suspension.
  CardBuilder still(0);
  still.add("2004.12.01", '0', 365000)
      .add("2005.01.01", '2')
      .add("2005.06.01", 'A')
      .rate(2005, 10, 10);
  expectLines(run(still.build(), "2005.12.31"), {{"2005.01.01", "2005.05.31", 151, 15100, 15100}});
}

}  // namespace
