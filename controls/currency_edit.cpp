/*
 * Parses, shows and edits money amounts in a line edit. ParseAmount turns loosely typed text into
 * a number, and AmountKey and DecimalKey handle the "k" calculator, "c" clear and decimal keys.
 * TCurrencyEdit keeps m_value as the amount itself and rebuilds the text from it through ShowValue
 * after each change. It parses the typed text back when the user leaves the edit.
 */
#include "currency_edit.h"

#include <QApplication>
#include <QKeyEvent>

#include "beep.h"
#include "form_calculator.h"
#include "format_settings.h"
#include "ui_services.h"

// Any "-" or "(" anywhere makes the result negative, and every character other than an ASCII
// digit, "." or "," is dropped. For example, "-12,5" becomes 12.5 with the locale separator, then
// -12.5, while "1.234,5" has two separators and fails.
bool ParseAmount(const QString& text, double& value) {
  const bool negative = text.contains(u'-') || text.contains(u'(');
  QString kept;
  int separators = 0;
  bool digitSeen = false;
  bool minusAfterDigit = false;
  for (const QChar c : text) {
    if (c.isDigit() && c.unicode() < 128) {
      // A "-" with digits on both sides is a typing slip, not a sign.
      if (minusAfterDigit) return false;
      kept += c;
      digitSeen = true;
    } else if (c == u'.' || c == u',') {
      kept += DecimalSeparator;
      ++separators;
    } else if (c == u'-' && digitSeen) {
      minusAfterDigit = true;
    }
  }
  double number = 0;
  if (!digitSeen || separators > 1 || !TextToFloat(kept, number)) return false;
  // A zero stays positive, so "-0" gives 0 rather than -0.
  value = negative && number != 0 ? -number : number;
  return true;
}

// Returns true whenever the key is "k" or "c", even when canChange refuses the change, so the
// caller never types these letters as text.
bool AmountKey(QLineEdit* edit, QKeyEvent* event, const std::function<bool()>& canChange,
               const std::function<void(const QString&)>& calculated) {
  const QString text = event->text();
  if (text == QLatin1String("k") || text == QLatin1String("K")) {
    if (canChange())
      if (const auto result = RunCalculator(edit)) calculated(*result);
    return true;
  }
  if (text == QLatin1String("c") || text == QLatin1String("C")) {
    if (canChange()) {
      edit->setText(QStringLiteral("0"));
      edit->selectAll();
    }
    return true;
  }
  return false;
}

// Both "," and "." become a key event carrying DecimalSeparator, so either key types the same
// separator; any other key gives null.
std::unique_ptr<QKeyEvent> DecimalKey(const QKeyEvent* event) {
  if (event->text() != QLatin1String(",") && event->text() != QLatin1String(".")) return nullptr;
  return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Period, event->modifiers(),
                                     QString(DecimalSeparator));
}

TCurrencyEdit::TCurrencyEdit(QWidget* owner) : TExitEdit(owner) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  resize(121, 25);
  setToolTip(QStringLiteral("c - törlés, k - kalkulátor"));
  ShowValue();
}

void TCurrencyEdit::SetValue(double value) {
  // An exact compare: an equal value skips the redraw.
  if (value == m_value) return;
  m_value = value;
  ShowValue();
}

void TCurrencyEdit::SetDisplayFormat(const QString& format) {
  if (format == m_displayFormat) return;
  m_displayFormat = format;
  ShowValue();
}

void TCurrencyEdit::ShowValue() { setText(FormatFloat(m_displayFormat, m_value)); }

void TCurrencyEdit::ParseText() {
  double value = m_value;
  // On failure value keeps m_value, so ShowValue replaces the bad text with the last good amount.
  m_parseError = !ParseAmount(text(), value);
  if (m_parseError) {
    Beep(this);
    Ui().MessageBox(QStringLiteral("Hibás szám"), QStringLiteral("Hiba"), MsgType::Error, mbOK);
  } else {
    m_value = value;
  }
  ShowValue();
}

TExitEdit::Leave TCurrencyEdit::Leaving() {
  ParseText();
  // A failed parse has already beeped and shown its box, and yields Leave::Silent instead of
  // Leave::Pass.
  return m_parseError ? Leave::Silent : Leave::Pass;
}

void TCurrencyEdit::keyPressEvent(QKeyEvent* event) {
  const auto canChange = [this] { return !isReadOnly() && isEnabled(); };
  const auto calculated = [this](const QString& result) {
    double value = 0;
    if (TextToFloat(result, value)) SetValue(value);
  };
  if (AmountKey(this, event, canChange, calculated)) return;
  if (const auto decimal = DecimalKey(event)) {
    TExitEdit::keyPressEvent(decimal.get());
    return;
  }
  const QString text = event->text();
  // Other printable characters are swallowed, while digits, "-" and non-printing keys such as
  // Backspace or the arrows reach the base edit.
  if (!text.isEmpty() && text[0].isPrint() && !text[0].isDigit() && text[0] != u'-') return;
  TExitEdit::keyPressEvent(event);
}

QSize TCurrencyEdit::sizeHint() const {
  // The designed width of 121 grows with the edit's font (the form's FontScale).
  const QSize hint = TExitEdit::sizeHint();
  const QFont base = QApplication::font(this);
  // For example, a 12 pt edit font over a 9 pt application font gives qRound(121 × 12 / 9) = 161
  // pixels. A font with no point size keeps 121.
  const double scale = base.pointSizeF() > 0 && font().pointSizeF() > 0
                           ? font().pointSizeF() / base.pointSizeF()
                           : 1.0;
  return QSize(qRound(121 * scale), hint.height());
}
