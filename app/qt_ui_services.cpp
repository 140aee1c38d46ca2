/*
 * Implements the windowed program's UI services on Qt. Message boxes turn the program's button
 * flags into Qt standard buttons through one table, and turn the clicked button back through the
 * same table. Plain messages go to the shared TFormUzeno dialog. Open and save dialogs go through
 * TFileDialog, so that a name typed with a floppy drive letter reaches the drive layer's local
 * folder. Every dialog is parented to whichever window is active. Terminate either ends the
 * process at once or records the request and ends the event loops.
 */
#include "qt_ui_services.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "floppy_drive.h"
#include "form_uzeno.h"

namespace {

// The single mapping between MsgButton flags and Qt buttons, used in both directions; its order is
// also the order in which buttons are added to a box.
constexpr struct {
  MsgButton ours;
  QMessageBox::StandardButton qt;
} kButtons[] = {
    {mbOK, QMessageBox::Ok},         {mbCancel, QMessageBox::Cancel}, {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},         {mbAbort, QMessageBox::Abort},   {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore},
};

// Information falls through to the final return, so it gets the information icon.
QMessageBox::Icon iconOf(MsgType type) {
  switch (type) {
    case MsgType::Warning:
      return QMessageBox::Warning;
    case MsgType::Error:
      return QMessageBox::Critical;
    case MsgType::Confirmation:
      return QMessageBox::Question;
    case MsgType::Information:
      break;
  }
  return QMessageBox::Information;
}

// QApplication::activeWindow returns nullptr when no window of the application is active, and the
// dialogs then open without a parent.
QWidget* owner() { return QApplication::activeWindow(); }

// Qt's file dialog, taking a name typed with a floppy's drive letter ("a:\x.zip", "A:\", "b:",
// any case) as the drive layer maps it: a folder on the disk is opened, a file on it is chosen
// as typed. The dialog itself would look for such a name in its current folder.
class TFileDialog : public QFileDialog {
 public:
  TFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
      : QFileDialog(parent, caption, FloppyFolder(dir), filter) {
    // The desktop's own dialog would never pass a typed drive letter through accept().
    setOption(QFileDialog::DontUseNativeDialog);
  }

  // The name as typed when accept() kept a floppy file, otherwise the first selected file; empty
  // when nothing was selected.
  QString Chosen() const { return m_typed.isEmpty() ? selectedFiles().value(0) : m_typed; }

  void accept() override {
    const QStringList files = selectedFiles();
    // A drive alone ("a:") gets no default suffix: it names the disk's folder.
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = edit ? edit->text().trimmed() : QString();
    // Two characters naming a drive, as "a:", get a backslash so they name the disk's root folder
    // and no default suffix is appended to them.
    const QString typed =
        text.size() == 2 && IsFloppyLetterPath(text) ? text + '\\' : files.value(0);
    // Only a single selection that does not exist as given but does name a floppy path is looked
    // up locally; an empty result means the normal path is taken.
    const QString local =
        files.size() == 1 && !QFileInfo::exists(typed) && !FloppyLetterPath(typed).isEmpty()
            ? ExistingLocalPath(typed)
            : QString();
    if (local.isEmpty()) {
      QFileDialog::accept();
    } else if (QFileInfo(local).isDir()) {
      // A folder on the disk keeps the dialog open on that folder, with the name field cleared.
      setDirectory(local);
      selectFile(QString());
    } else {
      m_typed = typed;
      // QDialog::accept closes the dialog without QFileDialog's own check, which would look for
      // the typed name in the current folder.
      QDialog::accept();
    }
  }

  // A starting folder named by a drive letter: the folder that stands for the disk.
  static QString FloppyFolder(const QString& dir) {
    // A starting folder with a drive letter but no existing local folder is kept as given.
    if (!IsFloppyLetterPath(dir)) return dir;
    const QString local = ExistingLocalPath(dir);
    return local.isEmpty() ? dir : local;
  }

 private:
  QString m_typed;
};

}  // namespace

// Every requested flag adds its button in table order. The default is set only when it is among
// the requested buttons. A close that matches no table button answers mbCancel if it was offered,
// then mbNo, then the default; for mbYes | mbNo that is mbNo.
MsgButton QtUiServices::MessageBox(const QString& text, const QString& caption, MsgType type,
                                   int buttons, MsgButton defaultButton) {
  QMessageBox box(iconOf(type), caption, text, QMessageBox::NoButton, owner());
  for (const auto& b : kButtons)
    if (buttons & b.ours) box.addButton(b.qt);
  // Flags with no known bit, such as 0, would otherwise leave the user no button to answer with.
  if (box.buttons().isEmpty()) box.addButton(QMessageBox::Ok);
  for (const auto& b : kButtons)
    if (b.ours == defaultButton && (buttons & b.ours)) box.setDefaultButton(b.qt);
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& b : kButtons)
    if (b.qt == clicked) return b.ours;
  // Closed without a button: as Esc would answer.
  if (buttons & mbCancel) return mbCancel;
  if (buttons & mbNo) return mbNo;
  return defaultButton;
}

void QtUiServices::ShowInfoMessage(const QString& text, const QString& caption) {
  TFormUzeno::ShowInfoMessage(text, caption);
}

void QtUiServices::ShowMessage2(const QString& line1, const QString& line2) {
  TFormUzeno::ShowMessage2(line1, line2);
}

bool QtUiServices::AskYesNo(const QString& line1, const QString& line2, const QString& line3,
                            const QString& caption) {
  return TFormUzeno::AskYesNo(line1, line2, line3, caption);
}

std::optional<QString> QtUiServices::InputBox(const QString& caption, const QString& prompt,
                                              const QString& value) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, value, &ok);
  // A cancel gives nullopt, so the caller can tell it apart from an accepted empty text.
  if (!ok) return std::nullopt;
  return text;
}

QString QtUiServices::OpenFileName(const QString& caption, const QString& dir,
                                   const QString& fileName, const QString& filter,
                                   const QString& defaultExt) {
  TFileDialog dialog(owner(), caption, dir, filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(defaultExt);
  if (!fileName.isEmpty()) dialog.selectFile(fileName);
  // A cancel returns an empty string.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.Chosen();
}

QString QtUiServices::SaveFileName(const QString& caption, const QString& dir,
                                   const QString& fileName, const QString& filter,
                                   const QString& defaultExt) {
  TFileDialog dialog(owner(), caption, dir, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultExt);
  if (!fileName.isEmpty()) dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.Chosen();
}

QString QtUiServices::BrowseForFolder(const QString& title, const QString& root) {
  return QFileDialog::getExistingDirectory(owner(), title, root, QFileDialog::ShowDirsOnly);
}

// At once: all C streams are flushed, then _Exit(1) ends the process without destructors or atexit
// handlers. Otherwise the flag read by TerminateRequested is set, and the event loop is asked to
// return 0.
void QtUiServices::Terminate(bool immediately) {
  if (immediately) {
    std::fflush(nullptr);
    std::_Exit(1);
  }
  m_terminateRequested = true;
  QCoreApplication::exit(0);
}

// Returns the index of the clicked button. Each button ends the dialog with 100 + its index, which
// keeps it apart from the 0 that Esc or a close gives, and those cases return -1. With buttons
// {"OK", "Mégse"}, a click on Mégse gives done(101), so 1 is returned. The first button is the
// default, and password receives the text on every path.
int QtUiServices::PasswordBox(const QString& caption, const QString& prompt,
                              const QStringList& buttons, QString& password) {
  QDialog dlg(owner());
  dlg.setWindowTitle(caption);
  dlg.setFont(QFont(QStringLiteral("Arial")));
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(new QLabel(prompt, &dlg));
  auto* edit = new QLineEdit(&dlg);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(80);
  layout->addWidget(edit);
  auto* row = new QHBoxLayout;
  for (int i = 0; i < buttons.size(); ++i) {
    auto* b = new QPushButton(buttons[i], &dlg);
    b->setDefault(i == 0);
    QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, i] { dlg.done(100 + i); });
    row->addWidget(b);
  }
  layout->addLayout(row);
  int r = dlg.exec();
  password = edit->text();
  return r >= 100 ? r - 100 : -1;
}

void QtUiServices::BusyCursor(bool on) {
  // Override cursors stack, so each call with on must be matched by one call with off.
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}
