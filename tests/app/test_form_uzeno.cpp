/*
 * Tests for the question and message box TFormUzeno, each driving one modal box by registering an
 * OnNextModal callback before the call that opens it, since that call blocks until the box closes.
 * The callback records the box's lines, caption, focus and visible buttons, then answers by key,
 * click or close, and the test checks what the call returned. The tests cover which inputs count
 * as Yes, how message text is shown, F10/F11 launching programs through a recording runner, the
 * exit button's confirmation, and where repeated questions open. Each test restores any global it
 * changes (CrTabMode, the UI services).
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app_globals.h"
#include "form_setup.h"
#include "form_uzeno.h"
#include "gui_test_util.h"
#include "program_runner.h"
#include "qt_ui_services.h"
#include "screen_size.h"
#include "scripted_ui.h"

namespace {

// Uses EXPECT rather than ASSERT so a wrong widget is reported without aborting inside the modal
// callback; the result may then be null.
TFormUzeno* asUzeno(QWidget* w) {
  auto* form = qobject_cast<TFormUzeno*>(w);
  EXPECT_TRUE(form);
  EXPECT_EQ(form, TFormUzeno::Current());
  return form;
}

}  // namespace

TEST(FormUzeno, AskYesNoIsYesOnlyOnYes) {
  InstallFormEventFilter();
  const struct {
    const char* how;
    std::function<void(TFormUzeno*)> answer;
    bool expected;
  } cases[] = {
      {"Esc", [](TFormUzeno* f) { PressKey(f, Qt::Key_Escape); }, false},
      {"close box", [](TFormUzeno* f) { f->close(); }, false},
      {"F9", [](TFormUzeno* f) { PressKey(f, Qt::Key_F9); }, false},
      {"Enter", [](TFormUzeno* f) { PressKey(f, Qt::Key_Return); }, false},
      {"Space", [](TFormUzeno* f) { PressKey(f, Qt::Key_Space); }, false},  // presses No
      {"No", [](TFormUzeno* f) { f->BtnNo->click(); }, false},
      {"Yes", [](TFormUzeno* f) { f->BtnYes->click(); }, true},
      {"Alt+I", [](TFormUzeno* f) { PressKey(f, Qt::Key_I, Qt::AltModifier); }, true},
      {"i", [](TFormUzeno* f) { TypeText(f, "i"); }, true},
      {"I", [](TFormUzeno* f) { TypeText(f, "I"); }, true},
      {"n", [](TFormUzeno* f) { TypeText(f, "n"); }, false},
      {"Alt+N", [](TFormUzeno* f) { PressKey(f, Qt::Key_N, Qt::AltModifier); }, false},
      {"Left, Enter",
       [](TFormUzeno* f) {
         // Focus starts on No, so one arrow step either way lands on Yes and a second step returns
         // to No, as the expected values show.
         PressKey(f, Qt::Key_Left);
         PressKey(f, Qt::Key_Return);
       },
       true},
      {"Right, Enter",
       [](TFormUzeno* f) {
         PressKey(f, Qt::Key_Right);
         PressKey(f, Qt::Key_Return);
       },
       true},
      {"Shift+Tab, Enter",
       [](TFormUzeno* f) {
         // Shift+Tab moves focus back from No to Yes.
         PressKey(f, Qt::Key_Backtab, Qt::ShiftModifier);
         PressKey(f, Qt::Key_Return);
       },
       true},
      {"Right, Right, Enter",
       [](TFormUzeno* f) {
         PressKey(f, Qt::Key_Right);
         PressKey(f, Qt::Key_Right);
         PressKey(f, Qt::Key_Return);
       },
       false},
  };
  // Restored at the end so later tests see the global keyboard mode unchanged.
  const int savedMode = Globals().CrTabMode;
  // The keyboard mode changes nothing in a question.
  for (int mode : {2, 1})
    for (const auto& c : cases) {
      // Set before each box, because each case must run under both modes.
      Globals().CrTabMode = mode;
      QStringList lines;
      bool focusOnNo = false;
      bool buttonsRight = false;
      // The state is captured while the box is open; it is checked only after AskYesNo returns,
      // once the box has closed.
      OnNextModal([&](QWidget* w) {
        TFormUzeno* f = asUzeno(w);
        lines = f->Lines();
        focusOnNo = QApplication::focusWidget() == f->BtnNo;
        buttonsRight = f->BtnYes->isVisible() && f->BtnNo->isVisible() && !f->BtnOK->isVisible() &&
                       !f->BtnClose->isVisible() && f->windowTitle() == "Kérdés" &&
                       CutTexts(f).isEmpty();
        c.answer(f);
      });
      EXPECT_EQ(TFormUzeno::AskYesNo("", "Töröljem?", "x", "Kérdés"), c.expected) << c.how;
      EXPECT_EQ(lines, (QStringList{"", "Töröljem?", "x"})) << c.how;
      EXPECT_TRUE(focusOnNo) << c.how;
      EXPECT_TRUE(buttonsRight) << c.how;
      // Once a box has closed, no box may still be reported as current.
      EXPECT_EQ(TFormUzeno::Current(), nullptr);
    }
  Globals().CrTabMode = savedMode;
}

TEST(FormUzeno, MessagesShowTheirLinesAndCloseOnSpace) {
  QString caption;
  QString memo;
  bool memoFocused = false;
  QStringList cut;
  OnNextModal([&](QWidget* w) {
    TFormUzeno* f = asUzeno(w);
    caption = f->windowTitle();
    memo = f->Memo1->toPlainText();
    cut = CutTexts(f);
    memoFocused = QApplication::focusWidget() == f->Memo1 && f->BtnOK->isVisible() &&
                  f->BtnClose->isVisible() && !f->BtnNo->isVisible();
    PressKey(f, Qt::Key_Space);
  });
  // An empty first line is not dropped, so the memo starts with a newline.
  TFormUzeno::ShowMessage2("", "Nincs adat.");
  EXPECT_EQ(caption, "Üzenet");
  EXPECT_EQ(memo, "\nNincs adat.");  // the empty first line stays
  EXPECT_TRUE(memoFocused);
  EXPECT_EQ(cut, QStringList());

  OnNextModal([&](QWidget* w) {
    memo = asUzeno(w)->Memo1->toPlainText();
    caption = w->windowTitle();
    PressKey(w, Qt::Key_F9);
  });
  // The CR LF pair shows as one line break in the memo.
  TFormUzeno::ShowInfoMessage("Első sor\r\nMásodik sor", "HIBA!");
  EXPECT_EQ(caption, "HIBA!");
  EXPECT_EQ(memo, "Első sor\nMásodik sor");
}

TEST(FormUzeno, F10AndF11StartTheCalculatorAndCalendarAndLeaveTheMessageOpen) {
  RecordingRunner runner;
  // The first run is reported as a missing program, yet the box must stay open and no message may
  // appear.
  runner.Then(RecordingRunner::Outcome::Missing);  // a missing calculator shows nothing
  bool stillOpen = false;
  OnNextModal([&](QWidget* w) {
    PressKey(w, Qt::Key_F10);
    PressKey(w, Qt::Key_F11);
    // Checked before closing, so F10 and F11 must not end the modal loop.
    stillOpen = w->isVisible() && QApplication::activeModalWidget() == w;
    w->close();
  });
  TFormUzeno::ShowMessage2("a", "b");
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(runner.Runs().size(), 2);
  EXPECT_EQ(runner.Runs()[0].program, "CALC.EXE");
  EXPECT_EQ(runner.Runs()[1].program, "NAPTAR.EXE");
  EXPECT_TRUE(runner.Runs()[0].detached && runner.Runs()[1].detached);
}

TEST(FormUzeno, ExitButtonAsksAndEndsTheProgramOnlyOnYes) {
  ScriptedUi ui;
  // The first exit question is answered No and the second Yes.
  ui.Answer(false).Answer(true);
  bool openAfterNo = false;
  OnNextModal([&](QWidget* w) {
    TFormUzeno* f = asUzeno(w);
    f->BtnClose->click();
    // After the No answer the box must still be shown and the program not ended.
    openAfterNo = f->isVisible() && !ui.Terminated();
    f->BtnClose->click();
    f->close();
  });
  TFormUzeno::ShowInfoMessage("x", "y");
  EXPECT_TRUE(openAfterNo);
  EXPECT_TRUE(ui.Terminated());
  ASSERT_EQ(ui.Calls().size(), 3);
  EXPECT_EQ(ui.Calls()[0].lines, (QStringList{"", "Ki akar lépni a programból?", ""}));
  EXPECT_EQ(ui.Calls()[0].caption, "");
}

TEST(FormUzeno, RealExitQuestionEndsTheMessageLoopOnYes) {
  QtUiServices real;
  UiServices* previous = SetUi(&real);
  int questions = 0;
  bool messageReturned = false;
  OnNextModal([&](QWidget* message) {
    OnNextModal([&](QWidget* question) {
      ++questions;
      qobject_cast<TFormUzeno*>(question)->BtnNo->click();
      OnNextModal([&](QWidget* again) {
        ++questions;
        qobject_cast<TFormUzeno*>(again)->BtnYes->click();
      });
      // Queued, so the second exit click runs only after the first question's modal loop returns
      // to the message's loop. The callback for the second question is registered just before, so
      // it catches that question.
      QMetaObject::invokeMethod(
          message, [message] { qobject_cast<TFormUzeno*>(message)->BtnClose->click(); },
          Qt::QueuedConnection);
    });
    qobject_cast<TFormUzeno*>(message)->BtnClose->click();
  });
  // The program's message loop: it ends once Yes was answered.
  QTimer::singleShot(0, [&] {
    TFormUzeno::ShowMessage2("a", "b");
    messageReturned = true;
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(messageReturned);
  EXPECT_EQ(questions, 2);
  // Puts back the UI services the other tests use.
  SetUi(previous);
}

// Each question box of a series opens where the first one did: the place it is closed at is
// where the next one opens, on a 1024x768 screen, whatever the height of the text.
TEST(FormUzeno, EachQuestionOpensWhereTheFirstDid) {
  InstallFormEventFilter();
  QTemporaryDir programDir;
  InitListDir(programDir.path() + "/");
  // Fixes the screen size so the opening place does not depend on the host display.
  FakeScreenSize screen(QSize(1024, 768));
  QList<QRect> opened;
  for (int i = 0; i < 3; ++i) {
    OnNextModal([&](QWidget* w) {
      // Waits for exposure plus a short delay so the recorded geometry is the settled one, not the
      // first layout.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
      QTest::qWait(20);
      opened << w->geometry();
      asUzeno(w)->BtnNo->click();
    });
    TFormUzeno::AskYesNo("Akarja most aktiválni?", QString(), QString(), "Aktiválás");
  }
  ASSERT_EQ(opened.size(), 3);
  // The second and third boxes must open exactly where the first one did.
  EXPECT_EQ(opened[1], opened[0]);
  EXPECT_EQ(opened[2], opened[0]);
}
