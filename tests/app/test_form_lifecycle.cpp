#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <memory>

#include "app_globals.h"
#include "application_frame.h"
#include "custom_date_edit.h"
#include "db_ftedit.h"
#include "edit_grid.h"
#include "first_start_fixture.h"
#include "form_calculator.h"
#include "form_db_browser.h"
#include "form_ds_export.h"
#include "form_fej.h"
#include "form_karttet.h"
#include "form_setup.h"
#include "formceg.h"
#include "gui_test_util.h"
#include "program_runner.h"
#include "screen_size.h"
#include "test_util.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"

namespace {

// What a person sees of a form: every visible control's value, the current row of its lists,
// the focus, the caption; and the edit controls themselves, so a grid built again shows too.
struct Seen {
  QStringList values;
  QList<QPointer<QWidget>> edits;
};

QString NameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                   : w->objectName();
}

Seen Look(QWidget* form) {
  Seen seen;
  seen.values << "caption=" + form->windowTitle();
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(form)) continue;
    const QString name = NameOf(w);
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
      seen.values << QString("%1=%2").arg(name).arg(s->value());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
      seen.values << name + "=" + e->text();
      seen.edits << e;
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      seen.values << name + "=" + c->currentText();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
      seen.values << name + (b->isChecked() ? " on" : " off");
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
      for (int i = 0; i < l->count(); ++i) seen.values << name + ":" + l->item(i)->text();
    } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
      seen.values << QString("%1@%2").arg(name).arg(v->currentIndex().row());
    }
  }
  if (QWidget* f = form->focusWidget()) seen.values << "focus=" + NameOf(f);
  return seen;
}

// A cell of an edit grid below its first row: the first row stands for them all.
bool LaterGridRow(const QWidget* w) {
  static const QRegularExpression cell(QStringLiteral("^(CE|DE|ME)([0-9]+)_[0-9]+$"));
  const QRegularExpressionMatch m = cell.match(w->objectName());
  return m.hasMatch() && m.captured(2) != QLatin1String("0");
}

// What a bookkeeper types into an edit of its kind.
QString TextFor(QLineEdit* e) {
  if (qobject_cast<TCustomDateEdit*>(e)) return QStringLiteral("20240315");
  if (qobject_cast<QAbstractSpinBox*>(e->parentWidget())) return QStringLiteral("120");
  const auto* data = qobject_cast<TDBFTEDit*>(e);
  const bool number =
      data && data->Field() &&
      (data->Field()->DataType() == ftInteger || data->Field()->DataType() == ftFloat);
  if (number || e->inherits("TCurrencyEdit")) return QStringLiteral("7");
  return QString::fromUtf8("Csepel Gépgyártó Kft. Éva 12");
}

// Types into every edit of the form that takes typing, one field after the other, as with the
// mouse; returns how many took what was typed.
int TypeInto(QWidget* form) {
  int typed = 0;
  for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
    if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || e->focusPolicy() == Qt::NoFocus ||
        LaterGridRow(e))
      continue;
    e->setFocus(Qt::MouseFocusReason);
    if (!e->hasFocus()) continue;
    const QString before = e->text();
    // A number in a spin box is typed over.
    if (qobject_cast<QAbstractSpinBox*>(e->parentWidget())) e->selectAll();
    TypeText(e, TextFor(e));
    if (e->text() != before) ++typed;
  }
  return typed;
}

QWidget* GridOf(QWidget* form) {
  if (auto* asset = dynamic_cast<TFormFej*>(form)) return asset->ScrollBox2;
  if (auto* company = dynamic_cast<TFormceg*>(form)) return company->ScrollBox2;
  return nullptr;
}

const void* GridObject(QWidget* form) {
  if (auto* asset = dynamic_cast<TFormFej*>(form)) return asset->Grid();
  if (auto* company = dynamic_cast<TFormceg*>(form)) return company->Grid.get();
  return nullptr;
}

}  // namespace

// The program after a first start on an empty first company, with three assets; the report
// renderer is a real program that ends at once, started through RunAndWait with the program's
// window hooks.
class FormLifecycle : public FirstStartTest {
 protected:
  void SetUp() override {
    FirstStartTest::SetUp();
    InstallFormEventFilter();
    InstallRunAndWaitWindowHooks();
    ASSERT_TRUE(StartFirstCompany());
    Exec("ZARNDAT001",
         "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, BESZKELT, AKTKELT) VALUES "
         "('00001', 'Eszterga', '2023-02-01', '2023-03-01'), "
         "('00002', 'Marógép', '2023-04-01', '1900-01-01'), "
         "('00003', 'Fúrógép', '2023-05-01', '2023-05-01')");
    Exec("ZARNDAT001",
         "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, BRUTTO, MENNYISEG) VALUES "
         "('00001', '2023-02-01', '0', 500000, 500000, 1), ('00001', '2023-03-01', '2', 0, "
         "500000, 0)");
    m_ui.Clear();
  }
  void TearDown() override {
    m_form.reset();
    SetRunAndWaitHooks({});
    FirstStartTest::TearDown();
  }

  // Types into the form, minimises the program and restores it: nothing is lost, nothing built
  // again. Then the form is cancelled.
  void Exercise(QWidget* form, const QString& row, bool typing = true) {
    SCOPED_TRACE(row.toStdString());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    if (typing) {
      EXPECT_GT(TypeInto(form), 0) << "nothing could be typed";
    }
    CheckRestore(form);
  }
  void CheckRestore(QWidget* form) {
    const Seen before = Look(form);
    const void* grid = GridObject(form);
    const int gridCells = GridOf(form) ? GridOf(form)->findChildren<QLineEdit*>().size() : 0;
    for (int round = 0; round < 2; ++round) {
      MinimizeAll();
      EXPECT_TRUE(form->isMinimized());
      QTest::qWait(20);
      RestoreAll();
      QTest::qWait(20);
    }
    // Under a window manager a restore right after a minimise can take a second try.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isMinimized(); }, 2000));
    EXPECT_TRUE(form->isVisible());
    const Seen after = Look(form);
    EXPECT_EQ(after.values, before.values);
    EXPECT_EQ(after.edits, before.edits);
    EXPECT_EQ(GridObject(form), grid);
    if (GridOf(form)) {
      EXPECT_EQ(GridOf(form)->findChildren<QLineEdit*>().size(), gridCells);
    }
  }
  // Runs every menu item that opens a form; act gets the form and the item's row and says
  // whether it may be typed into. Returns how many forms opened.
  int ForEachMenuForm(const std::function<void(QWidget*, const QString&, bool)>& act) {
    // Forms with nothing to type, or commands without a form of their own, are only looked at.
    const QStringList untyped = {
        "&Aktiválás",           "&Eladás",        "&Részleges eladás", "&Selejtezés",
        "Részleges selejtezés", "&Érték növelés", "&Adott apport",     "É&CS szüneteltetés",
        "ÉCS ú&jra inditás",    "Átvezetés",      "&Érték vesztés",    "&Visszaírás",
        "&Cég váltás",          "&Névjegy",       "ÉCS-k &törlése"};
    // What works by itself without being typed into (backup, restore) or opens no form.
    const QStringList notForms = {"K&ilépés",
                                  "&Mentés",
                                  "&Töltés",
                                  "&Újra szervezés",
                                  "Egyenlegek újraszámolása",
                                  "&Nyomtató",
                                  "Átvétel DOS-os VEXOR -ból",
                                  "&Program mentés",
                                  "&Új verzió",
                                  "P&rogram visszaállítás",
                                  "&Tartalom",
                                  "Kere&sés",
                                  "&Sugó használata",
                                  "&Dokumentáció"};
    int forms = 0;
    for (QAction* title : m_form->menuBar()->actions()) {
      if (!title->menu()) continue;
      for (QAction* item : title->menu()->actions()) {
        if (notForms.contains(item->text())) continue;
        Open(title->text(), item->text(), [&](QWidget* w) {
          act(w, title->text() + " > " + item->text(), !untyped.contains(item->text()));
        });
        ++forms;
      }
    }
    return forms;
  }
  // The asset list, then for its first asset the asset form, its item list with the item form
  // shown below it as the list's preview, and one item: act gets each, by its name.
  void ForEachAssetListForm(const std::function<void(QWidget*, const QString&)>& act) {
    Open("Kere&sés", "", [&](QWidget* w) {
      auto* list = dynamic_cast<TFormDBBrowser*>(w);
      ASSERT_NE(list, nullptr);
      act(list, "asset list");
      list->DataSet()->First();
      OnNextModal([&](QWidget* asset) {
        act(asset, "asset");
        OnNextModal([&](QWidget* w2) {
          auto* items = static_cast<TFormDBBrowser*>(w2);
          act(items, "item list");
          QDialog* preview = items->DataForm;
          EXPECT_TRUE(preview && preview->isVisible());
          if (preview && preview->isVisible()) act(preview, "item list's preview");
          OnNextModal([&](QWidget* item) {
            act(item, "item");
            static_cast<QDialog*>(item)->reject();
          });
          PressKey(items->DBGrid, Qt::Key_F4);
          items->reject();
        });
        static_cast<TFormFej*>(asset)->BtnTetelek->click();
        static_cast<QDialog*>(asset)->reject();
      });
      PressKey(list->DBGrid, Qt::Key_F4);
    });
  }
  // Runs the menu item; act gets the form it opens.
  void Open(const QString& title, const QString& item, const std::function<void(QWidget*)>& act) {
    QAction* action = m_form->MenuAction(title, item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    EXPECT_TRUE(TriggerAndAct(action, [&](QWidget* w) {
      act(w);
      if (w->isVisible()) static_cast<QDialog*>(w)->reject();
    })) << item.toStdString();
  }
};

// Every form a menu item opens (and the forms an asset list opens for a row): opened, typed
// into key by key, the program minimised and restored twice, then looked at.
TEST_F(FormLifecycle, EveryFormKeepsWhatWasTypedOverMinimiseAndRestore) {
  const int forms = ForEachMenuForm(
      [&](QWidget* w, const QString& row, bool typing) { Exercise(w, row, typing); });
  EXPECT_EQ(forms, 35);
  EXPECT_TRUE(m_form->isVisible());
}

// Every form opens with its whole frame on the screen the program is on: on a 1280x1024 screen
// and on a 1024x768 one, the forms scaled as on a machine with that screen, and on the small
// screen once more with the forms scaled up by the user (GridScale) beyond its size. The forms of
// the menu, and those of the asset list with the item list's preview below the list.
TEST_F(FormLifecycle, EveryFormOpensWhollyOnTheScreen) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2)
      << "needs QT_QPA_PLATFORM=offscreen:configfile=two_screens.json";
  const struct {
    QSize screen;
    double gridScale;  // 0: by the screen's width
  } cases[] = {{{1280, 1024}, 0}, {{1024, 768}, 0}, {{1024, 768}, 1.6}};
  const double userScale = Globals().GridScale;
  for (const auto& c : cases) {
    QScreen* screen = nullptr;
    for (QScreen* s : QGuiApplication::screens())
      if (s->size() == c.screen) screen = s;
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    SCOPED_TRACE(QString("%1x%2, scale %3")
                     .arg(available.width())
                     .arg(available.height())
                     .arg(c.gridScale)
                     .toStdString());
    FakeScreenSize scaledFor(c.screen);
    Globals().GridScale = c.gridScale;
    // A workstation of its own: no form was closed on it before.
    for (const QString& file : QDir(ListDir()).entryList({"*.WXY"}, QDir::Files))
      QFile::remove(ListDir() + file);
    m_form->move(available.topLeft() + QPoint(40, 30));
    // The pointer on the program's window, as when its menu is clicked: a form without an owner
    // opens on the screen of the pointer.
    QCursor::setPos(available.topLeft() + QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_form->screen() == screen; }, 2000));
    const auto onScreen = [&](QWidget* w, const QString& row) {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << row.toStdString();
      QTest::qWait(20);
      const QRect frame = w->frameGeometry();
      EXPECT_NE(frame, w->geometry()) << row.toStdString() << ": no frame to look at";
      EXPECT_TRUE(available.contains(frame))
          << row.toStdString() << ": frame " << frame.x() << "," << frame.y() << " "
          << frame.width() << "x" << frame.height();
    };
    // The program's own window first: it was moved there.
    onScreen(m_form.get(), "main form");
    EXPECT_EQ(ForEachMenuForm([&](QWidget* w, const QString& row, bool) { onScreen(w, row); }), 35);
    ForEachAssetListForm([&](QWidget* w, const QString& row) {
      onScreen(w, row);
      // A list with its preview below keeps five rows in view.
      if (auto* list = dynamic_cast<TFormDBBrowser*>(w); list && list->SplitWindow) {
        const QTableView* grid = list->DBGrid;
        EXPECT_GE(grid->viewport()->height(), 5 * grid->verticalHeader()->defaultSectionSize())
            << row.toStdString();
      }
    });
  }
  Globals().GridScale = userScale;
}

// The item form below the item list names the type of the row the list stands on.
TEST_F(FormLifecycle, TheItemListsPreviewNamesTheRowsType) {
  QStringList named;
  Open("Kere&sés", "", [&](QWidget* w) {
    auto* list = dynamic_cast<TFormDBBrowser*>(w);
    ASSERT_NE(list, nullptr);
    list->DataSet()->First();
    OnNextModal([&](QWidget* asset) {
      OnNextModal([&](QWidget* w2) {
        auto* items = static_cast<TFormDBBrowser*>(w2);
        auto* preview = dynamic_cast<TFormkarttet*>(items->DataForm.data());
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(preview->isVisible());
        named << preview->LabelTipus->text();
        PressKey(items->DBGrid, Qt::Key_Down);
        named << preview->LabelTipus->text();
        PressKey(items->DBGrid, Qt::Key_Up);
        named << preview->LabelTipus->text();
        items->reject();
      });
      static_cast<TFormFej*>(asset)->BtnTetelek->click();
      static_cast<QDialog*>(asset)->reject();
    });
    PressKey(list->DBGrid, Qt::Key_F4);
  });
  EXPECT_EQ(named, (QStringList{"Beszerzés", "Aktiválás", "Beszerzés"}));
}

// The asset list's forms: a changed asset with its rates, the item list and an item, the
// calculator and the export dialog keep what the user did.
TEST_F(FormLifecycle, FormsOfTheAssetListKeepTheirStateOverMinimiseAndRestore) {
  Open("Kere&sés", "", [&](QWidget* w) {
    auto* list = dynamic_cast<TFormDBBrowser*>(w);
    ASSERT_NE(list, nullptr);
    list->DataSet()->Last();
    CheckRestore(list);
    EXPECT_EQ(list->DataSet()->RecNo(), 3);
    list->DataSet()->First();  // the asset with items

    // F4: the asset changed, its rates typed; then the item list and one of its items.
    OnNextModal([&](QWidget* asset) {
      Exercise(asset, "F4");
      auto* fej = static_cast<TFormFej*>(asset);
      OnNextModal([&](QWidget* items) {
        CheckRestore(items);
        OnNextModal([&](QWidget* item) {
          Exercise(item, "F4 in the item list");
          static_cast<QDialog*>(item)->reject();
        });
        PressKey(static_cast<TFormDBBrowser*>(items)->DBGrid, Qt::Key_F4);
        static_cast<QDialog*>(items)->reject();
      });
      fej->BtnTetelek->click();
      // The calculator, from the acquisition value: its tape stays.
      OnNextModal([&](QWidget* calculator) {
        TypeText(calculator, "12+3");
        EXPECT_FALSE(static_cast<TFormCalculator*>(calculator)->Tape().isEmpty());
        CheckRestore(calculator);
        static_cast<QDialog*>(calculator)->reject();
      });
      fej->DBEBESZERTEK->setFocus();
      TypeText(fej->DBEBESZERTEK, "k");
      static_cast<QDialog*>(asset)->reject();
    });
    PressKey(list->DBGrid, Qt::Key_F4);

    // The export dialog keeps the format chosen.
    OnNextModal([&](QWidget* exportDialog) {
      auto* dialog = static_cast<TFormDSExport*>(exportDialog);
      dialog->CBForma->setFocus();
      PressKey(dialog->CBForma, Qt::Key_Down);
      ASSERT_EQ(dialog->CBForma->currentText(), "CSV");
      CheckRestore(dialog);
      dialog->reject();
    });
    list->BtnExport->click();
  });
}

namespace {

// What pressing a button beside OK does.
enum class Effect {
  Closes,  // the form closes as cancelled
  Asks,    // a dialog of the UI services is asked (a file or folder dialog, a message)
  Opens,   // a form of its own opens
  Ticks,   // every table's check box (CheckBox1, CheckBox2, ...) is ticked
};

// Reaches the form under test from the form the menu opened and runs act there.
using Reach = std::function<void(QWidget* opened, const std::function<void(QWidget*)>& act)>;

struct ButtonCase {
  QString title, item;  // the menu item
  QString button;       // the button's caption
  Effect effect;
  Reach reach;  // none: the menu's form itself
};

QPushButton* ButtonOf(QWidget* form, const QString& caption) {
  for (QPushButton* b : form->findChildren<QPushButton*>())
    if (b->text() == caption && b->isVisible() && b->window() == form) return b;
  return nullptr;
}

// The asset form of the first asset, from the search list with F4.
void ToAssetForm(QWidget* list, const std::function<void(QWidget*)>& act) {
  OnNextModal([&](QWidget* asset) {
    act(asset);
    if (asset->isVisible()) static_cast<QDialog*>(asset)->reject();
  });
  PressKey(static_cast<TFormDBBrowser*>(list)->DBGrid, Qt::Key_F4);
}

// An item of the first asset, from its item list with F4.
void ToItemForm(QWidget* list, const std::function<void(QWidget*)>& act) {
  ToAssetForm(list, [&](QWidget* asset) {
    OnNextModal([&](QWidget* items) {
      OnNextModal([&](QWidget* item) {
        act(item);
        if (item->isVisible()) static_cast<QDialog*>(item)->reject();
      });
      PressKey(static_cast<TFormDBBrowser*>(items)->DBGrid, Qt::Key_F4);
      static_cast<QDialog*>(items)->reject();
    });
    QTest::mouseClick(static_cast<TFormFej*>(asset)->BtnTetelek, Qt::LeftButton);
  });
}

}  // namespace

// In either keyboard mode, a button beside OK reached with the keyboard and pressed with Enter
// does what it says, never the OK: no table of the system or the company database changes.
// The forms are minimised and restored with the program once, as they stand.
TEST_F(FormLifecycle, EnterOnAButtonBesideOkPressesThatButton) {
  const QString ecs = "&ÉCS", lists = "&Listák", service = "&Szervíz", other = "&Egyéb";
  QList<ButtonCase> cases = {
      {ecs, "&Számítás", "&Bezárás", Effect::Closes, {}},
      {ecs, "Eddigi ÉCS számítások", "&Bezárás", Effect::Closes, {}},
      {service, "Amortizációs kulcsok ellenőrzése", "&Mégsem", Effect::Closes, {}},
      {service, "&Cég váltás", "DEL Törlés", Effect::Asks, {}},
      {service, "&Cég váltás", "Kilép", Effect::Closes, {}},
      {other, "&Cég adatok", "&Mégsem", Effect::Closes, {}},
      {other, "&Gépi feladás", "&Tallózás", Effect::Asks, {}},
      {other, "&Gépi feladás", "&Mégsem", Effect::Closes, {}},
      {service, "CSV import", "Tallózás", Effect::Asks, {}},
      {service, "CSV import", "Mindent bejelöl", Effect::Ticks, {}},
      {service, "CSV import", "Tábla szerkezetek", Effect::Opens, {}},
      {service, "CSV import", "&Mégsem", Effect::Closes, {}},
      {service, "XML input (Átvétel TIRNA -ből)", "Tallózás", Effect::Asks, {}},
      {service, "XML input (Átvétel TIRNA -ből)", "&Bezárás", Effect::Closes, {}},
      {service, "Könyvelési &beállítások", "F2", Effect::Asks, {}},
      {service, "Könyvelési &beállítások", "&Mégsem", Effect::Closes, {}},
      {service, "&Mentés", "&Mégsem", Effect::Closes, {}},
      {service, "&Töltés", "&Mégsem", Effect::Closes, {}},
      {"Kere&sés", "", "&Bezárás", Effect::Closes, ToAssetForm},
      {"Kere&sés", "", "&Tételek", Effect::Opens, ToAssetForm},
      {"Kere&sés", "", "&Bezárás", Effect::Closes, ToItemForm},
  };
  for (const char* listing :
       {"&Karton", "&Feladás", "&Leltáriszám lista", "K&ontírszámos lista", "Összesítő lista",
        "Költséghelyes Karton", "Költséghelyes leltáriszám lista", "Költséghelyes feladás"})
    cases.append({lists, QString::fromUtf8(listing), "&Mégsem", Effect::Closes, {}});
  // The company data form puts the default period in as it opens, cancelled or not.
  Exec("ZARNDAT001", "INSERT INTO PONTOSOK VALUES ('2000-01-01', '2100-01-01', 'N')");

  TUniSQLDatabase check;
  Configure(check, "information_schema");
  check.Connect();
  const auto checksums = [&] {
    QStringList sums;
    for (const QString& name : {QString("ZARN"), QString("ZARNDAT001")})
      for (const QString& table : Column(name, "show tables")) {
        TUniSQLQuery q;
        q.SetDatabase(&check);
        q.SetSQL("checksum table `" + name + "`.`" + table + "`");
        q.Open();
        sums << name + "." + table + "=" + q.Fields(1)->Text();
      }
    return sums;
  };
  const QStringList before = checksums();
  const int savedMode = Globals().CrTabMode;
  for (const int mode : {1, 2}) {
    Globals().CrTabMode = mode;
    for (const ButtonCase& c : cases) {
      SCOPED_TRACE(QString("mode %1, %2 > %3, %4%5")
                       .arg(mode)
                       .arg(c.title, c.item, c.button, QString(c.reach ? " (inner form)" : ""))
                       .toStdString());
      m_ui.Clear();
      bool pressed = false;
      const auto act = [&](QWidget* form) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        // Each form once over a minimise and restore of the program, its keys as before.
        if (mode == 1) {
          CheckRestore(form);
          ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        }
        QPushButton* button = ButtonOf(form, c.button);
        ASSERT_NE(button, nullptr);
        for (int i = 0; i < 100 && form->focusWidget() != button; ++i)
          PressKey(form, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(form->focusWidget(), button);
        QString opened;
        if (c.effect == Effect::Opens)
          OnNextModal([&](QWidget* w) {
            opened = w->windowTitle();
            static_cast<QDialog*>(w)->reject();
          });
        PressKey(form, Qt::Key_Return);
        pressed = true;
        switch (c.effect) {
          case Effect::Closes:
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(static_cast<QDialog*>(form)->result(), QDialog::Rejected);
            break;
          case Effect::Asks:
            EXPECT_TRUE(form->isVisible());
            EXPECT_FALSE(m_ui.Calls().isEmpty());
            break;
          case Effect::Opens:
            EXPECT_TRUE(form->isVisible());
            EXPECT_FALSE(opened.isEmpty());
            break;
          case Effect::Ticks:
            EXPECT_TRUE(form->isVisible());
            for (QCheckBox* box :
                 form->findChildren<QCheckBox*>(QRegularExpression("^CheckBox[0-9]+$")))
              EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
            break;
        }
      };
      Open(c.title, c.item, [&](QWidget* opened) {
        if (c.reach)
          c.reach(opened, act);
        else
          act(opened);
      });
      EXPECT_TRUE(pressed);
      EXPECT_EQ(checksums(), before);
    }
  }
  Globals().CrTabMode = savedMode;
}
