/*
 * Tests the listing dialogs on the fixture database. Covers their defaults, their refusals of bad
 * input, and what a start does: writing a data file and launching the renderer. The renderer
 * launcher is replaced by a hook that only records the data file's name, so no process runs.
 * Values and Data read back what the dialog wrote, and ScriptedUi records any message shown. The
 * last two tests drive a dialog from the keyboard under a given Globals().CrTabMode, checking how
 * Enter, Tab and F9 move focus or start the list.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app_globals.h"
#include "date_edit.h"
#include "form_felad.h"
#include "form_felad_kh.h"
#include "form_karton_nyomt.h"
#include "form_leltlis.h"
#include "form_leltliskoltsh.h"
#include "form_osszes1.h"
#include "gui_test_util.h"
#include "listing_fixture.h"
#include "report_renderer.h"
#include "test_util.h"

namespace {

// Globals() is copied whole in SetUp and assigned back in TearDown, so every global a test
// changes, CrTabMode included, is undone.
class ListingForms : public ::testing::Test, public ListingFixture {
 protected:
  void SetUp() override {
    saved = Globals();
    Globals().UserDir = UserDir();
    Globals().LogonUserName = "proba";
    Globals().ProgramDir = BinDir() + "/";  // where the renderer is
    // The hook captures this. TearDown puts the previous launcher back before the fixture is
    // destroyed, so the hook never runs on a dead fixture.
    savedRun = SetRendererRunAndWait([this](const QString&, const QStringList& arguments) {
      // Keeps the part after the last slash of the first argument, e.g. "/u/leltszamlist.xml"
      // becomes "leltszamlist.xml". Returning true reports a successful run.
      renderer.append(arguments.value(0).section('/', -1));
      return true;
    });
  }
  void TearDown() override {
    SetRendererRunAndWait(savedRun);
    Globals() = saved;
  }

  AppGlobals saved;
  TRunAndWait savedRun;
  QStringList renderer;
};

TEST_F(ListingForms, InventoryListFillsItsDefaultsOnceAndPrints) {
  TFormLeltlis form(db.Db());
  form.show();
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Leltár lista"));
  EXPECT_EQ(form.LabelCegNev->text(), QString::fromUtf8("Próba Kft."));
  // The default range spans the fixture's first and last inventory numbers.
  EXPECT_EQ(form.EditTol->text(), "00001");
  EXPECT_EQ(form.EditIg->text(), "00004");
  // The default period runs from 365 days back to today.
  EXPECT_EQ(form.dateEdittol->Value(), QDate::currentDate().addDays(-365));
  EXPECT_EQ(form.dateEditig->Value(), QDate::currentDate());
  // What was typed stays when the dialog shows again (after the renderer or a message).
  form.EditIg->setText("00002");
  form.hide();
  // Showing again must not refill the defaults over the edited upper bound.
  form.show();
  EXPECT_EQ(form.EditIg->text(), "00002");

  form.dateEdittol->SetValue(QDate(2000, 1, 1));
  form.dateEditig->SetValue(QDate(2023, 12, 31));
  form.CbCsakAmiVan->setChecked(true);
  form.BtnStart->click();
  EXPECT_EQ(renderer, QStringList({"leltszamlist.xml"}));
  // Only the two numbers within the narrowed range 00001 to 00002 reach the data file.
  EXPECT_EQ(Values("leltszamlist", "WField1"), QStringList({"00001", "00002"}));
  // An empty call list means no message was shown.
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join("\n").toStdString();
}

TEST_F(ListingForms, CostLocationListIsChosenOnlyForOneLocation) {
  TFormLeltliskoltsh form(db.Db());
  form.FormActivate();
  // The fixture has two cost locations. The combo stays disabled until the second radio choice is
  // made.
  EXPECT_EQ(form.CBKoltsH->count(), 2);
  EXPECT_FALSE(form.CBKoltsH->isEnabled());
  form.RGKoltsH->SetItemIndex(1);
  EXPECT_TRUE(form.CBKoltsH->isEnabled());
  form.CBKoltsH->setCurrentText("K02");
  form.dateEdittol->SetValue(QDate(2000, 1, 1));
  form.BtnStart->click();
  EXPECT_EQ(renderer, QStringList({"leltliskltsh.xml"}));
  // Only the fixture's assets at K02 are listed.
  EXPECT_EQ(Values("leltliskltsh", "WField1"), QStringList({"00002", "00003"}));
  form.RGKoltsH->SetItemIndex(0);
  // Going back to the first choice disables the combo again.
  EXPECT_FALSE(form.CBKoltsH->isEnabled());
}

TEST_F(ListingForms, CardPrintRefusesAReversedRangeAndSaysWhenNothingIsSelected) {
  TFormKartonNyomt form(db.Db());
  form.FormActivate();
  EXPECT_EQ(form.dateEdit1->Value(), QDate::currentDate().addDays(-3650));
  form.Edittol->setText("00004");
  form.Editig->setText("00001");
  // The reversed range is refused with an error message and no renderer run.
  form.BtnOK->click();
  form.Edittol->setText("09998");
  form.Editig->setText("09999");
  // A valid range with no assets in it is refused with a second message.
  form.BtnOK->click();
  EXPECT_EQ(ui.Texts(),
            QStringList({QString::fromUtf8("A kezdő leltári szám nagyobb, mint a végérték!"),
                         QString::fromUtf8("A kiválasztott lekérdezés nem tartalmaz adatokat!")}));
  ASSERT_EQ(ui.Calls().size(), 2);
  // The first message is shown as an error, with the caption "Hiba".
  EXPECT_EQ(ui.Calls()[0].caption, "Hiba");
  EXPECT_TRUE(renderer.isEmpty());

  form.Edittol->setText("00001");
  form.Editig->setText("00004");
  form.dateEdittol->SetValue(QDate(2000, 1, 1));
  form.dateEdit1->SetValue(QDate(2000, 1, 1));
  form.dateEdit2->SetValue(QDate(2023, 12, 31));
  form.RadioGroup->SetItemIndex(1);
  form.BtnOK->click();
  EXPECT_EQ(renderer, QStringList({"ZARNKARTON.xml"}));
  // Amounts are written with a space between thousands and two decimals, e.g. 892000 as "892
  // 000.00".
  EXPECT_TRUE(Data("ZARNKARTON").contains("WField42=892 000.00"));
}

TEST_F(ListingForms, PostingListRefusesAReversedPeriod) {
  TFormFelad form(db.Db());
  form.FormActivate();
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Eszköznyilvántartó karton"));
  EXPECT_EQ(form.dateEdittol->Value(), QDate(QDate::currentDate().year(), 1, 1));
  form.dateEdittol->SetValue(QDate(2023, 12, 31));
  form.dateEditig->SetValue(QDate(2023, 1, 1));
  form.BtnOK->click();
  EXPECT_EQ(ui.Texts(),
            QStringList({QString::fromUtf8("A kezdő dátum nagyobb, mint a végérték!")}));
  // The refused period also puts the start date back to its default, 1 January of the current
  // year.
  EXPECT_EQ(form.dateEdittol->Value(), QDate(QDate::currentDate().year(), 1, 1));
  EXPECT_TRUE(renderer.isEmpty());

  // A period of one day is accepted.
  form.dateEdittol->SetValue(QDate(2023, 12, 31));
  form.dateEditig->SetValue(QDate(2023, 12, 31));
  form.BtnOK->click();
  // Equal start and end dates pass the check.
  EXPECT_EQ(renderer, QStringList({"ZARNKARTON.xml"}));

  TFormFeladKh kh(db.Db());
  kh.FormActivate();
  kh.dateEdittol->SetValue(QDate(2023, 1, 1));
  kh.dateEditig->SetValue(QDate(2023, 12, 31));
  kh.BtnOK->click();
  // The list accumulates across dialogs, so only the last entry belongs to the second one.
  EXPECT_EQ(renderer.last(), "ZARNFELADKH.xml");
}

TEST_F(ListingForms, SummaryTakesTheYearAndTheBroughtForwardChoice) {
  TFormOsszes1 form(db.Db());
  form.FormActivate();
  EXPECT_EQ(form.EditEv->text(), QString::number(QDate::currentDate().year()));
  // The brought-forward choice starts checked and the year starts at the current one.
  EXPECT_TRUE(form.CbDat3->isChecked());
  form.EditEv->setText("2023");
  form.CbDat3->setChecked(false);
  form.BtnOK->click();
  EXPECT_EQ(renderer, QStringList({"ZARNOSSZES.xml"}));
  // Negative sums keep their sign before the grouped digits.
  EXPECT_EQ(Values("ZARNOSSZES", "WFSumossz"), QStringList({"-465 000.00"}));
}

}  // namespace

namespace {

// The inputs typed key by key, moving on with Enter (Enter-moves-on mode): the inventory range,
// the acquisition dates, and a cost location with "Cs", "c", "k", an accented capital and
// digits; F9 starts the list.
TEST_F(ListingForms, TypedInputsSelectTheListedAssets) {
  Globals().CrTabMode = 1;
  const QString place = QString::fromUtf8("Csóc É2k");
  db.Exec(QString::fromUtf8(
      "UPDATE KARTFEJ SET KOLTSHELY = 'Csóc É2k' WHERE LELTSZAM IN ('00002', '00003')"));
  TFormLeltliskoltsh form(db.Db());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Focus must start in the range's lower bound, since the typing below relies on the focus order.
  ASSERT_TRUE(form.EditTol->hasFocus());
  // Typed into the range bounds and then the period dates, in focus order. Each Return must only
  // move focus.
  for (const char* typed : {"00002", "00004", "2020.01.01", "2024.12.31"}) {
    TypeText(&form, QString::fromLatin1(typed));
    PressKey(&form, Qt::Key_Return);
  }
  EXPECT_TRUE(renderer.isEmpty());  // Enter only moved on
  // Choosing the second radio button enables the combo for typing.
  form.RGKoltsH->findChildren<QRadioButton*>().value(1)->click();
  form.CBKoltsH->setFocus(Qt::MouseFocusReason);
  // Selecting all makes the typed text replace the current entry.
  form.CBKoltsH->lineEdit()->selectAll();
  TypeText(&form, place);
  // The combo keeps the typed text exactly, case and accents included, without completing it to
  // another entry.
  EXPECT_EQ(form.CBKoltsH->currentText(), place);
  // F9 starts the list from any field.
  PressKey(&form, Qt::Key_F9);
  EXPECT_EQ(renderer, QStringList({"leltliskltsh.xml"}));
  EXPECT_EQ(Values("leltliskltsh", "WField1"), QStringList({"00002", "00003"}));
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join("\n").toStdString();
}

}  // namespace

namespace {

// A period end typed as a date that is no date starts nothing by F9, Enter (Enter confirming)
// or a click; the focus stays in the date. Mended, F9 starts the list.
TEST_F(ListingForms, ADateThatIsNoDateStartsNoList) {
  Globals().CrTabMode = 2;
  TFormFelad form(db.Db());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(form.dateEdittol->hasFocus());
  TypeText(&form, "2023.01.01");
  // Tab moves on whatever the Enter mode is.
  PressKey(&form, Qt::Key_Tab);
  ASSERT_TRUE(form.dateEditig->hasFocus());
  // 30 February is no date, so this end of period is invalid.
  TypeText(&form, "2023.02.30");
  PressKey(&form, Qt::Key_F9);
  PressKey(&form, Qt::Key_Return);
  QTest::mouseClick(form.BtnOK, Qt::LeftButton);
  EXPECT_TRUE(form.dateEditig->hasFocus());
  // The invalid text stays as typed rather than being corrected.
  EXPECT_EQ(form.dateEditig->Text(), "2023.02.30");
  EXPECT_TRUE(renderer.isEmpty());
  // The refusal is silent: no message is shown.
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join("\n").toStdString();

  PressKey(&form, Qt::Key_Home);
  // After Home, the new digits are expected to take the place of the old ones, leaving a valid
  // date.
  TypeText(&form, "2023.12.31");
  PressKey(&form, Qt::Key_F9);
  EXPECT_EQ(renderer, QStringList({"ZARNKARTON.xml"}));
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join("\n").toStdString();
}

}  // namespace
