/*
 * Lets the user set the font size, the size of graphic elements and the keyboard mode.
 * EditAppearance fills the dialog from the current globals through CurrentAppearance and Preset,
 * and runs it modally. On OK it passes Chosen() to SaveAppearance, which writes the INI file and
 * only then updates the globals. Preset keeps the original values so that Chosen can return a
 * value the spin boxes were unable to display.
 */
#include "form_megjelenes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app_globals.h"
#include "dialog_keys.h"
#include "form_setup.h"
#include "memory_ini_file.h"
#include "style_settings.h"

Appearance CurrentAppearance() {
  const AppGlobals& g = Globals();
  // The globals hold fractions and the dialog holds whole percents, so a FontScale of 1.25 becomes
  // 125.
  return {qRound(g.FontScale * 100), qRound(g.GridScale * 100), ClampCrTabMode(g.CrTabMode)};
}

void SaveAppearance(const Appearance& a, const QString& iniFile) {
  TMemoryIniFile ini(iniFile);
  const QString section = QStringLiteral("USERINI");
  ini.WriteInteger(section, QStringLiteral("GRSZORZO"), a.GridPercent);
  ini.WriteInteger(section, QStringLiteral("FONTSZORZO"), a.FontPercent);
  ini.WriteInteger(section, QStringLiteral("CR_TAB"), a.CrTabMode);
  // Settings that were not saved (the error goes to the caller) do not hold for this run either.
  ini.UpdateFile();
  AppGlobals& g = Globals();
  // This reverses the conversion in CurrentAppearance, so 125 becomes 1.25.
  g.FontScale = a.FontPercent / 100.0;
  g.GridScale = a.GridPercent / 100.0;
  g.CrTabMode = a.CrTabMode;
}

TFormMegjelenes::TFormMegjelenes(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormMegjelenes"));
  setWindowTitle(QStringLiteral("Megjelenés"));
  auto percent = [this] {
    auto* box = new QSpinBox(this);
    // QSpinBox clamps any value set outside 50..150, which is why Chosen compares against the
    // clamped preset.
    box->setRange(50, 150);
    return box;
  };
  m_font = percent();
  m_grid = percent();
  m_style = new QComboBox(this);
  m_style->addItems({QStringLiteral("ENTER = Köv.mező, F9 = Befejezés"),
                     QStringLiteral("TAB = köv.mező, ENTER = Befejezés")});
  // Mode 1 is the first combo item, where ENTER moves to the next field and F9 finishes, so the
  // label names F9 in that mode.
  BtnOK = new QPushButton(
      Globals().CrTabMode == 1 ? QStringLiteral("F9 Rendben") : QStringLiteral("&Rendben"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnCANCEL = new QPushButton(QStringLiteral("&Bezárás"), this);
  BtnCANCEL->setObjectName(QStringLiteral("BtnCANCEL"));

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Betü méret (%):"), m_font);
  fields->addRow(QStringLiteral("Grafikai elemek mérete (%):"), m_grid);
  fields->addRow(QStringLiteral("Kezelési stilus:"), m_style);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCANCEL);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(new QLabel(
      QStringLiteral("A beállítások a ZARN program újraindítása után lépnek érvénybe."), this));
  layout->addLayout(buttons);

  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCANCEL, &QPushButton::clicked, this, &QDialog::reject);
  InstallDialogKeys(this, [this] { accept(); });
  SetHelpContexts(this, 5040);
  FormSetupOwnColors(this);
}

void TFormMegjelenes::Preset(const Appearance& a) {
  m_preset = a;
  m_font->setValue(a.FontPercent);
  m_grid->setValue(a.GridPercent);
  // The combo index is the mode minus one: mode 1 selects item 0 and mode 2 selects item 1.
  m_style->setCurrentIndex(ClampCrTabMode(a.CrTabMode) - 1);
}

Appearance TFormMegjelenes::Chosen() const {
  auto kept = [](const QSpinBox* box, int preset) {
    // For example, a preset of 200 shows as 150. If the box still reads qBound(50, 200, 150) =
    // 150, the 200 is returned; if the user changes it to 140, then 140 is returned.
    return box->value() == qBound(box->minimum(), preset, box->maximum()) ? preset : box->value();
  };
  return {kept(m_font, m_preset.FontPercent), kept(m_grid, m_preset.GridPercent),
          m_style->currentIndex() + 1};
}

bool TFormMegjelenes::EditAppearance(QWidget* parent) {
  TFormMegjelenes form(parent);
  form.Preset(CurrentAppearance());
  if (form.exec() != QDialog::Accepted) return false;
  SaveAppearance(form.Chosen(), Globals().UserDir + QStringLiteral("ZARN.INI"));
  return true;
}
