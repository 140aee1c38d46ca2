/*
 * The main window builds its menu bar from a list of rows, each pairing a menu title and item with
 * a command, and adds speed buttons that trigger those same menu actions. Every command runs
 * through RunCommand, which turns exceptions into message boxes. Two database objects are shared
 * with the commands, DB0 on the system database and DB1 on the company database; most rows are
 * wrapped by NeedsCompany so they run only while DB1 is connected. The constructor reads the
 * settings in FormCreate, and the first show queues FormActivate, which hands the start-up steps
 * to m_start. Long jobs show a centred wait panel with progress, and an application-wide event
 * filter takes over Alt+S.
 */
#include "main_form.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app_globals.h"
#include "asset_commands.h"
#include "backup_commands.h"
#include "backup_files.h"
#include "balance_recalc.h"
#include "company_databases.h"
#include "database_maintenance.h"
#include "dialog_keys.h"
#include "exceptions.h"
#include "file_lookup.h"
#include "form_cegek.h"
#include "form_csv_inport.h"
#include "form_ecs_torol.h"
#include "form_ecssz_lis.h"
#include "form_ecsszamito.h"
#include "form_felad.h"
#include "form_felad_kh.h"
#include "form_fksz_lis.h"
#include "form_gepi_felad.h"
#include "form_karton_koltsh.h"
#include "form_karton_nyomt.h"
#include "form_leltlis.h"
#include "form_leltliskoltsh.h"
#include "form_megjelenes.h"
#include "form_my_sql_setup.h"
#include "form_my_sql_setup2.h"
#include "form_nevjegy.h"
#include "form_osszes1.h"
#include "form_setup.h"
#include "form_xml_input.h"
#include "formceg.h"
#include "frm_kulcs_ell.h"
#include "frm_vexor_exp.h"
#include "help_viewer.h"
#include "program_maintenance.h"
#include "report_renderer.h"
#include "screen_size.h"
#include "sql_dump.h"
#include "start_settings.h"
#include "system_info.h"
#include "ui_services.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"
#include "wait_cursor.h"

namespace {
// Set by the constructor and cleared by the destructor only while it still names this window;
// MainForm() returns it.
TMainForm* g_mainForm = nullptr;

// Looked for first in the user directory, then in the program directory.
const QString kLogoFile = QStringLiteral("logoscr.bmp");
// Shown by RunCommand for a row whose command is empty.
const QString kNotAvailable = QStringLiteral("A funkció még nem érhető el.");

// The key of m_actions, title and item joined by '|'; a title-only row such as "&Kilépés" gets the
// key "&Kilépés|".
QString RowKey(const QString& title, const QString& item) { return title + u'|' + item; }

// The speed buttons, left to right, each running its menu row.
const TSpeedButton kSpeedButtons[] = {
    {"Új felvitel", "&Munka", "&Uj felvitel"},
    {"Keresés", "Kere&sés", ""},
    {"Mentés", "&Szervíz", "&Mentés"},
    {"Nyomtató beállítás", "&Szervíz", "&Nyomtató"},
    {"Súgó", "&Súgó", "&Tartalom"},
    {"Névjegy", "&Súgó", "&Névjegy"},
    {"Kilépés", "&Kilépés", ""},
};
}  // namespace

TMainForm* MainForm() { return g_mainForm; }

// The connection of DB1 is checked each time the command runs, not when the menu is built; without
// a connection only the error box shows.
std::function<void()> TMainForm::NeedsCompany(std::function<void()> command) {
  return [this, command = std::move(command)] {
    if (DB1->Connected())
      command();
    else
      Ui().MessageBox(kNoDatabaseOpen, QStringLiteral("HIBA!"), MsgType::Error);
  };
}

// A form over the company database, modal, freed when it closes.
template <class TForm>
std::function<void()> TMainForm::OnCompany() {
  // The form is built inside the command, so each use of the row gets a new dialog, destroyed when
  // exec returns.
  return NeedsCompany([this] {
    TForm form(*DB1, this);
    form.exec();
  });
}

// The whole menu bar, in its order. Rows whose command is still missing hold none.
QList<TMenuRow> TMainForm::MenuRows() {
  const QString work = QStringLiteral("&Munka"), ecs = QStringLiteral("&ÉCS"),
                lists = QStringLiteral("&Listák"), service = QStringLiteral("&Szervíz"),
                other = QStringLiteral("&Egyéb"), help = QStringLiteral("&Súgó");
  // Each list row copies its operation into the lambda, so nothing refers back to the loop
  // variable.
  const auto assetList = [this](const AssetOperation& op) {
    return NeedsCompany([this, op] { RunAssetList(*DB1, op, this); });
  };
  const auto programHelp = [] { ShowProgramHelp(0); };
  const auto exit = [this] { close(); };

  QList<TMenuRow> rows;
  rows.append(
      {work, QStringLiteral("&Uj felvitel"), NeedsCompany([this] { NewAssetLoop(*DB1, this); })});
  // The received-contribution row goes just before the operation whose action is '7', which fixes
  // its place in the menu.
  for (const AssetOperation& op : WorkMenuOperations()) {
    if (op.action == QLatin1Char('7'))
      rows.append({work, QStringLiteral("&Kapott apport"), NeedsCompany([this] {
                     ContributionReceived(*DB1, this, [this](TDataSet& asset) {
                       TfrmVexorExp::AskAndPost(*DB1, asset, true, this);
                     });
                   })});
    rows.append({work, op.menuCaption, assetList(op)});
  }
  rows.append({work, QStringLiteral("K&ilépés"), exit});
  // An empty item makes the title itself a command on the menu bar, as BuildMenuBar handles it.
  rows.append({QStringLiteral("Kere&sés"), {}, assetList(SearchOperation())});

  rows.append({ecs, QStringLiteral("&Számítás"), NeedsCompany([this] { DepreciationRun(); })});
  for (const AssetOperation& op : DepreciationMenuOperations())
    rows.append({ecs, op.menuCaption, assetList(op)});
  rows.append({ecs, QStringLiteral("ÉCS-k &törlése"), NeedsCompany([this] { DeleteRun(); })});
  rows.append({ecs, QStringLiteral("Eddigi ÉCS számítások"), NeedsCompany([this] { RunList(); })});

  rows.append({lists, QStringLiteral("&Karton"), OnCompany<TFormKartonNyomt>()});
  rows.append({lists, QStringLiteral("&Feladás"), OnCompany<TFormFelad>()});
  rows.append({lists, QStringLiteral("&Leltáriszám lista"), OnCompany<TFormLeltlis>()});
  rows.append({lists, QStringLiteral("K&ontírszámos lista"), OnCompany<TFormFkszLis>()});
  rows.append({lists, QStringLiteral("Összesítő lista"), OnCompany<TFormOsszes1>()});
  rows.append({lists, QStringLiteral("Költséghelyes Karton"), OnCompany<TFormKartonKoltsh>()});
  rows.append(
      {lists, QStringLiteral("Költséghelyes leltáriszám lista"), OnCompany<TFormLeltliskoltsh>()});
  rows.append({lists, QStringLiteral("Költséghelyes feladás"), OnCompany<TFormFeladKh>()});

  rows.append(
      {service, QStringLiteral("&Mentés"), NeedsCompany([this] { RunBackupCommand(*DB1, this); })});
  rows.append({service, QStringLiteral("&Töltés"), NeedsCompany([this] {
                 RunRestoreCommand(*DB1, this);
                 // After a restore m_start is told that the company changed.
                 m_start.CompanySwitched();
               })});
  rows.append({service, QStringLiteral("&Újra szervezés"),
               NeedsCompany([this] { Reorganize(ReorganizeDatabase); })});
  rows.append({service, QStringLiteral("Egyenlegek újraszámolása"),
               NeedsCompany([this] { RecalcBalancesCommand(RecalcAllBalancesAndClose); })});
  rows.append({service, QStringLiteral("&Megjelenés, kezelési stilus"), [this] { Appearance(); }});
  rows.append({service, QStringLiteral("&Nyomtató"), [this] { PrinterSetup(); }});
  rows.append({service, QStringLiteral("&Cég váltás"), [this] { CompanySwitch(); }});
  rows.append({service, QStringLiteral("Könyvelési &beállítások"),
               NeedsCompany([this] { TfrmVexorExp::ShowPostingSetup(*DB1, this); })});
  rows.append(
      {service, QStringLiteral("Amortizációs kulcsok ellenőrzése"), OnCompany<TfrmKulcsEll>()});
  rows.append({service, QStringLiteral("CSV import"), NeedsCompany([this] { CsvImport(); })});
  rows.append({service, QStringLiteral("Átvétel DOS-os VEXOR -ból"),
               NeedsCompany([this] { DosTakeOver(); })});
  rows.append({service, QStringLiteral("XML input (Átvétel TIRNA -ből)"),
               NeedsCompany([this] { XmlInput(); })});
  rows.append({service, QStringLiteral("SQL beállítások"), [this] { ConnectionSettings(); }});

  rows.append({other, QStringLiteral("&Gépi feladás"), OnCompany<TFormGepiFelad>()});
  rows.append({other, QStringLiteral("&Cég adatok"), NeedsCompany([this] {
                 TFormceg form(*DB1, *DB0, this);
                 // The status line names the company as just saved, not as it was at start.
                 if (form.exec() == QDialog::Accepted) SetStatusText(CompanyLine(*DB0, *DB1));
               })});
  rows.append({other, QStringLiteral("&Program mentés"),
               [this] { StartProgramCommand(StartProgramBackup); }});
  rows.append(
      {other, QStringLiteral("&Új verzió"), [this] { StartProgramCommand(StartNewVersion); }});
  rows.append({other, QStringLiteral("P&rogram visszaállítás"),
               [this] { StartProgramCommand(StartProgramRestore); }});

  rows.append({help, QStringLiteral("&Tartalom"), programHelp});
  // All three help rows call ShowProgramHelp with 0.
  rows.append({help, QStringLiteral("Kere&sés"), programHelp});
  rows.append({help, QStringLiteral("&Sugó használata"), programHelp});
  rows.append({help, QStringLiteral("&Névjegy"), [this] { About(); }});
  rows.append({help, QStringLiteral("&Dokumentáció"), OpenDocumentation});

  // The last row, so this title-only command ends the menu bar.
  rows.append({QStringLiteral("&Kilépés"), {}, exit});
  return rows;
}

// A menu is created on the first row of its title, and later rows with the same title join it, so
// menus keep the order of first appearance. Each action is stored under RowKey for the speed
// buttons, and its command is copied into the connection and run through RunCommand, so an empty
// command shows kNotAvailable.
void TMainForm::BuildMenuBar(const QList<TMenuRow>& rows) {
  QHash<QString, QMenu*> menus;
  for (const TMenuRow& row : rows) {
    QAction* action;
    if (row.Item.isEmpty()) {
      action = menuBar()->addAction(row.Title);
    } else {
      // A missing title first enters the hash as nullptr through this reference, then gets its new
      // menu.
      QMenu*& menu = menus[row.Title];
      if (!menu) menu = menuBar()->addMenu(row.Title);
      action = menu->addAction(row.Item);
    }
    m_actions.insert(RowKey(row.Title, row.Item), action);
    connect(action, &QAction::triggered, this,
            [this, command = row.Command] { RunCommand(command); });
  }
}

void TMainForm::BuildSpeedButtons() {
  auto* speedButtons = addToolBar(QStringLiteral("SpeedButtons"));
  speedButtons->setMovable(false);
  // Each button triggers the matching menu action instead of holding a command, so NeedsCompany
  // and RunCommand apply just as from the menu; the assert holds only while each entry names an
  // existing row.
  for (const TSpeedButton& button : kSpeedButtons) {
    QAction* menuAction =
        MenuAction(QString::fromUtf8(button.Title), QString::fromUtf8(button.Item));
    Q_ASSERT(menuAction);
    QAction* action = speedButtons->addAction(QString::fromUtf8(button.Text));
    action->setToolTip(action->text());
    connect(action, &QAction::triggered, menuAction, &QAction::trigger);
  }
  // The expanding spacer pushes the version button to the right end.
  auto* spacer = new QWidget(speedButtons);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  speedButtons->addWidget(spacer);
  BtnVerzio = new QPushButton(QStringLiteral("V 3.13"), speedButtons);
  BtnVerzio->setFocusPolicy(Qt::NoFocus);
  speedButtons->addWidget(BtnVerzio);
  // Runs ShowProgramHelp with 9999 through RunCommand, so an exception becomes a message box.
  connect(BtnVerzio, &QPushButton::clicked, this,
          [this] { RunCommand([] { ShowProgramHelp(9999); }); });
}

// Returns nullptr for an unknown title and item, as QHash::value does for a missing key.
QAction* TMainForm::MenuAction(const QString& title, const QString& item) const {
  return m_actions.value(RowKey(title, item));
}

// m_start takes references to both databases, so the members must be declared in the class after
// DB0 and DB1, since members are initialised in declaration order.
TMainForm::TMainForm(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      DB0(new TUniSQLDatabase(this)),
      DB1(new TUniSQLDatabase(this)),
      m_arguments(arguments),
      m_start(*DB0, *DB1, *this) {
  // Set first, so MainForm() names this window for any code that runs during construction.
  g_mainForm = this;
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Velmarond ESZKÖZ   tárgyi eszközök - immateriális javak"));
  resize(706, 498);
  // Only DB0 is named here; DB1 gets its name from the user settings in FormCreate.
  DB0->SetDatabasename(QLatin1String(kSystemDatabase));

  // The menu bar comes first because BuildSpeedButtons looks up its actions.
  BuildMenuBar(MenuRows());
  BuildSpeedButtons();

  auto* central = new QWidget(this);
  Image1 = new QLabel(central);
  Image1->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right-click on the logo lets the user choose a new one, run through RunCommand.
  connect(Image1, &QWidget::customContextMenuRequested, this,
          [this] { RunCommand([this] { ChangeLogo(); }); });
  PanelTurelem = new QWidget(central);
  PanelTurelem->setAutoFillBackground(true);
  auto* wait = new QVBoxLayout(PanelTurelem);
  auto* waitText = new QLabel(QStringLiteral("Türelmet kérek..."), PanelTurelem);
  waitText->setAlignment(Qt::AlignCenter);
  QFont waitFont = waitText->font();
  waitFont.setBold(true);
  waitText->setFont(waitFont);
  ProgressBar1 = new QProgressBar(PanelTurelem);
  ProgressBar1->setRange(0, 100);
  wait->addWidget(waitText);
  wait->addWidget(ProgressBar1);
  PanelTurelem->resize(320, 80);
  // Hidden until a WaitPanel shows it; CenterImage places it.
  PanelTurelem->hide();
  setCentralWidget(central);

  auto* status = new QWidget(this);
  auto* statusLayout = new QHBoxLayout(status);
  statusLayout->setContentsMargins(6, 2, 6, 2);
  PanelStatus = new QLabel(status);
  QFont bold = PanelStatus->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  PanelStatus->setFont(bold);
  LabelLSTDIR = new QLabel(status);
  statusLayout->addWidget(PanelStatus, 1);
  statusLayout->addWidget(LabelLSTDIR);
  statusBar()->addWidget(status, 1);
  statusBar()->setSizeGripEnabled(false);

  // A single-shot 500 ms timer that closes the window, so FormActivate can end the program from
  // the event loop.
  TimerStop = new QTimer(this);
  TimerStop->setInterval(500);
  TimerStop->setSingleShot(true);
  connect(TimerStop, &QTimer::timeout, this, &QWidget::close);

  // Lock and unlock statements for the KARTFEJ and KARTTET tables, bound to DB1 so they follow the
  // company database; QFlush flushes the tables, then unlocks them.
  qlock = new TUniSQLQuery(this);
  qlock->SetDatabase(DB1);
  qlock->SetSQL(
      QStringList{QStringLiteral("lock tables KARTFEJ write,"), QStringLiteral("KARTTET write;")});
  qunlock = new TUniSQLQuery(this);
  qunlock->SetDatabase(DB1);
  qunlock->SetSQL(QStringLiteral("unlock tables;"));
  QFlush = new TUniSQLQuery(this);
  QFlush->SetDatabase(DB1);
  QFlush->SetSQL(QStringList{QStringLiteral("flush tables;"), QStringLiteral("unlock tables;")});

  // FormCreate throws when the user directory cannot be made, and the constructor then ends with
  // that exception.
  FormCreate();
  InstallFormKeys(this);
  // Installed on the whole application so Alt+S is seen before the menu bar's shortcut;
  // eventFilter keeps to widgets of this window.
  qApp->installEventFilter(this);
}

TMainForm::~TMainForm() {
  if (g_mainForm == this) g_mainForm = nullptr;
}

// The logon name, or the computer name when that is empty, cleaned, names a user subdirectory of
// the program directory; connection settings come from the ini file in the program directory, the
// data alias and scales from the one in the user directory.
void TMainForm::FormCreate() {
  AppGlobals& g = Globals();
  QString logon = LogonName();
  if (logon.isEmpty()) logon = ComputerName();
  g.LogonUserName = CleanUserName(logon);
  // Relative paths used later resolve from the program directory.
  QDir::setCurrent(g.ProgramDir);

  const QString programIni = g.ProgramDir + QLatin1String(kIniFileName);
  ::ConnectionSettings connection;
  QString emptyFile;
  try {
    connection = LoadConnectionSettings(programIni, &emptyFile);
  } catch (const EInOutError& e) {
    // Told once; the program ends through the message loop, reaching for no server.
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error);
    Ui().Terminate(false);
  }
  // LoadConnectionSettings names a settings file it found empty; a warning shows and start-up goes
  // on with what it returned.
  if (!emptyFile.isEmpty())
    Ui().MessageBox(EmptySettingsFileMessage(emptyFile), QStringLiteral("FIGYELEM"),
                    MsgType::Warning);
  // Both databases get the same connection settings; only their database names differ.
  ApplyTimeouts(connection);
  ApplyConnectionSettings(connection, *DB0);
  ApplyConnectionSettings(connection, *DB1);

  g.UserDir = g.ProgramDir + g.LogonUserName;
  if (!QDir().mkpath(g.UserDir))
    throw EInOutError(5, QStringLiteral("Nem hozható létre a könyvtár: ") + g.UserDir);
  // The trailing slash is added after mkpath, so later code appends file names directly, as with
  // the ini file and the logo.
  if (!g.UserDir.endsWith('/')) g.UserDir += '/';
  LabelLSTDIR->setText(g.UserDir);

  const UserSettings user = LoadUserSettings(g.UserDir + QLatin1String(kIniFileName));
  g.DataAlias = user.DataAlias;
  DB1->SetDatabasename(g.DataAlias);
  g.GridScale = user.GridScale;
  g.FontScale = user.FontScale;
  g.CrTabMode = user.CrTabMode;

  // The user directory comes first, so its logo wins; a missing file or one that fails to load
  // lets the next directory be tried.
  for (const QString& dir : {g.UserDir, g.ProgramDir}) {
    const QString logo = FindExistingPath(dir + kLogoFile);
    QPixmap picture;
    if (!logo.isEmpty() && picture.load(logo)) {
      ShowLogo(picture);
      break;
    }
  }

  FormSetupOwnColors(this);
  // Keeps the window 100 pixels shorter than the screen: on a 560-pixel screen the default height
  // of 498 becomes 460.
  const int maxHeight = ScreenSize().height() - 100;
  if (height() > maxHeight) resize(width(), maxHeight);
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The flag keeps later shows, such as after a minimize, from running the activation again.
  if (m_activationQueued) return;
  m_activationQueued = true;
  // After the window is on the screen, so the question and the steps show above it.
  QTimer::singleShot(0, this, &TMainForm::FormActivate);
}

void TMainForm::FormActivate() {
  // The program is ending (its settings could not be written): reach nothing, just close.
  if (Ui().TerminateRequested()) {
    TimerStop->start();
    return;
  }
  // An error the start did not foresee is told; the program goes on with the main form.
  bool reached = true;
  // Through RunCommand an exception only shows a message, and reached stays true, so the window
  // stays open; only a false result from Activate closes it.
  RunCommand([&] { reached = m_start.Activate(m_arguments); });
  if (!reached) TimerStop->start();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  CenterImage();
}

// The logo is kept at 0 or more, so a picture larger than the area shows its top-left; the wait
// panel is not clamped. With an area of 700×450 and an image of 200×100 the logo goes to (250,
// 175).
void TMainForm::CenterImage() {
  QWidget* area = centralWidget();
  if (!area) return;
  Image1->move(qMax(0, (area->width() - Image1->width()) / 2),
               qMax(0, (area->height() - Image1->height()) / 2));
  PanelTurelem->move((area->width() - PanelTurelem->width()) / 2,
                     (area->height() - PanelTurelem->height()) / 2);
}

void TMainForm::SetStatusText(const QString& text) {
  PanelStatus->setText(text);
  // Repainted at once, so the new text shows without waiting for the event loop.
  PanelStatus->repaint();
}

void TMainForm::ShowServerUnreachable() {
  TFormMySQLSetup form(*DB0, *DB1, this);
  form.exec();
}

void TMainForm::ShowCompanyList() { ::ShowCompanyList(*DB0, *DB1, this); }

// The panel shows for the life of a WaitPanel and its destructor hides it, so the enclosing scope
// decides how long it stays.
TMainForm::WaitPanel::WaitPanel(TMainForm& form) : m_form(form) {
  m_form.CenterImage();
  m_form.ProgressBar1->setValue(0);
  m_form.PanelTurelem->show();
  m_form.PanelTurelem->raise();
  m_form.PanelTurelem->repaint();
}

TMainForm::WaitPanel::~WaitPanel() { m_form.PanelTurelem->hide(); }

void TMainForm::WaitPanel::Progress(int position, int maximum) {
  // A maximum of zero or less becomes 1, so the bar always has a range.
  m_form.ProgressBar1->setMaximum(qMax(1, maximum));
  m_form.ProgressBar1->setValue(position);
  // Events other than user input are processed, so the bar repaints during the work while clicks
  // and keys cannot start another command.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainForm::RecalcAllBalances(TUniSQLDatabase& db) {
  WaitPanel wait(*this);
  ::RecalcAllBalances(db, [&](int position, int maximum) { wait.Progress(position, maximum); });
}

void TMainForm::RemoveLeftovers(TUniSQLDatabase& db) {
  RemoveReloadLeftovers(db, &IsCompanyDatabaseName);
  RemoveStaleOptionFiles();
}

void TMainForm::DepreciationRun() {
  TFormECSszamito form(*DB1, this);
  form.exec();
  // Balances are recalculated only when the form reports that it may have changed data.
  if (form.MayHaveChanged()) RecalcAllBalances(*DB1);
}

void TMainForm::DeleteRun() {
  {
    // The delete form is scoped so it is gone before the wait panel appears; balances are
    // recalculated whatever was chosen in it.
    TFormECSTorol form(*DB1, this);
    form.exec();
  }
  RecalcAllBalances(*DB1);
}

void TMainForm::RunList() {
  TFormECSSZLis form(*DB1, this);
  form.exec();
}

void TMainForm::CompanySwitch() { m_start.SwitchCompany(); }

void TMainForm::ConnectionSettings() {
  TFormMySQLsetup2 form(*DB0, *DB1, this);
  // The form opens with the user root and an empty password field.
  form.EditUser->setText(QStringLiteral("root"));
  form.EditPsw->clear();
  // Only an accepted form ends the program, after the restart message, so the new settings take
  // effect at the next start.
  if (form.exec() != QDialog::Accepted) return;
  Ui().MessageBox(QString::fromUtf8(kRestartMessage), QString::fromUtf8(kApplicationTitle),
                  MsgType::Information, mbOK, mbOK);
  close();
}

void TMainForm::CsvImport() {
  TFormCSVinport form(*DB0, *DB1, this);
  form.exec();
}

void TMainForm::DosTakeOver() { TakeOverFromDos(*DB0, *DB1, this); }

void TMainForm::XmlInput() {
  TFormXMLinput form(*DB1, this);
  form.exec();
}

// Menu commands, speed buttons, the logo menu and the activation all pass here, and a normal
// return ends quietly. ECommitUnknown, where the work may have been stored, shows a warning, while
// the program's Exception and standard exceptions show an error; any other thrown type passes on.
void TMainForm::RunCommand(const std::function<void()>& command) {
  if (!command) {
    Ui().MessageBox(kNotAvailable, QStringLiteral("FIGYELEM"), MsgType::Warning);
    return;
  }
  QString error;
  bool unknown = false;  // the work may have been stored
  try {
    command();
    return;
  } catch (const ECommitUnknown& e) {
    error = e.Message();
    unknown = true;
  } catch (const Exception& e) {
    error = e.Message();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // What the command left on the screen goes before the message shows.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  PanelTurelem->hide();
  if (unknown)
    Ui().MessageBox(error, QStringLiteral("FIGYELEM"), MsgType::Warning);
  else
    Ui().MessageBox(error, QStringLiteral("HIBA!"), MsgType::Error);
}

void TMainForm::Appearance() { TFormMegjelenes::EditAppearance(this); }

void TMainForm::PrinterSetup() { RendererPrinterSetup(Globals().UserDir); }

void TMainForm::About() {
  TFormNevjegy form(this);
  form.LabelVerzio->setText(BtnVerzio->text());
  form.exec();
}

void TMainForm::ShowLogo(const QPixmap& picture) {
  Image1->setPixmap(picture);
  Image1->resize(picture.size());
  CenterImage();
}

void TMainForm::ChangeLogo() {
  const QString chosen =
      Ui().OpenFileName(QStringLiteral("Nyitó kép"), Globals().UserDir, QString(),
                        QStringLiteral("bmp fileok (*.bmp)"), QStringLiteral("bmp"));
  if (chosen.isEmpty()) return;
  const QString target = Globals().UserDir + kLogoFile;
  const QFileInfo source(chosen);
  // Choosing the current logo file does nothing; canonical paths resolve links and dot parts. A
  // missing target has an empty canonical path, so any chosen file differs from it.
  if (source.canonicalFilePath() == QFileInfo(target).canonicalFilePath()) return;
  QFile in(chosen);
  if (!in.open(QIODevice::ReadOnly)) {
    Ui().MessageBox(QStringLiteral("A fájl nem olvasható: ") + chosen, QStringLiteral("FIGYELEM"),
                    MsgType::Warning);
    return;
  }
  const QByteArray bytes = in.readAll();
  // The bytes are checked as an image before anything is written, so a file that is not an image
  // leaves the old logo; the same bytes are written, not a re-encoded picture.
  const QImage picture = QImage::fromData(bytes);
  if (picture.isNull()) {
    Ui().MessageBox(
        QStringLiteral("A választott fájl nem kép, a nyitó kép nem változott: ") + chosen,
        QStringLiteral("FIGYELEM"), MsgType::Warning);
    return;
  }
  // A temporary file beside the old logo takes its place only when written whole.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw EInOutError(5, QStringLiteral("A nyitó kép nem írható: ") + target);
  ShowLogo(QPixmap::fromImage(picture));
}

void TMainForm::StartProgramCommand(const std::function<bool(QWidget*)>& start) {
  // The start function reports whether the program should close.
  if (start(this)) close();
}

void TMainForm::Reorganize(const std::function<void(TUniSQLDatabase&, const QString&,
                                                    const RecalcProgress&)>& reorganize) {
  {
    // The cursor and the panel are scoped so both are gone before the done message shows.
    TWaitCursor cursor;
    WaitPanel wait(*this);
    reorganize(*DB1, Globals().ProgramDir,
               [&](int position, int maximum) { wait.Progress(position, maximum); });
  }
  Ui().ShowMessage2(QString(), QStringLiteral("Újrszervezés elkészült"));
}

void TMainForm::RecalcBalancesCommand(
    const std::function<void(TUniSQLDatabase&, const RecalcProgress&)>& recalc) {
  // Here the cursor and the panel stay until recalc returns, and no message follows.
  TWaitCursor cursor;
  WaitPanel wait(*this);
  recalc(*DB1, [&](int position, int maximum) { wait.Progress(position, maximum); });
}

// Both event types are taken: accepting ShortcutOverride keeps the menu bar's Alt+S shortcut from
// firing, and the KeyPress that follows moves the highlight. Only widgets of this window count,
// and not while a popup such as an open menu is up.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
      watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this &&
      !QApplication::activePopupWidget()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_S && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
      // Taken from the menu bar's own shortcuts, which would run "Kere&sés" at once.
      if (event->type() == QEvent::ShortcutOverride)
        event->accept();
      else
        HighlightNextAltS();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Cycles the highlight among menu-bar titles whose mnemonic is Alt+S, here "Kere&sés" and "&Súgó".
// With no active title indexOf gives -1, so the first one is chosen; from the last one it wraps to
// the first.
void TMainForm::HighlightNextAltS() {
  QMenuBar* bar = menuBar();
  QList<QAction*> titles;
  for (QAction* a : bar->actions())
    if (QKeySequence::mnemonic(a->text()) == QKeySequence(Qt::ALT | Qt::Key_S)) titles << a;
  if (titles.isEmpty()) return;
  QAction* current = bar->activeAction();
  QAction* next = titles.value((titles.indexOf(current) + 1) % titles.size());
  // The menu bar's keyboard mode, as a lone Alt starts it: there Enter or Down opens the
  // highlighted menu and Enter runs a title that is a command.
  if (!current || !bar->hasFocus()) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
    QApplication::sendEvent(this, &release);
  }
  // Right arrows move the highlight one title at a time until it reaches next; the count of
  // menu-bar actions bounds the loop, so it stops after one full round.
  for (int step = 0; step < bar->actions().size() && bar->activeAction() != next; ++step) {
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(bar, &right);
  }
}
