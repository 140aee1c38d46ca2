/*
 * A test double for the user interface: every call is appended to m_calls, and each call that
 * wants an answer takes the front of the m_answers queue that Answer, Cancel and AnswerButton fill
 * in order. The kind of the answer taken decides what the method returns; a call that finds the
 * queue empty answers as the headless default would. Constructing one installs it through SetUi,
 * and destroying it puts back whatever it replaced, so instances must be destroyed in reverse
 * order of creation.
 */
#include "scripted_ui.h"

// SetUi reports the headless default as nullptr, so the destructor's SetUi(m_previous) then
// restores the headless default.
ScriptedUi::ScriptedUi() { m_previous = SetUi(this); }

ScriptedUi::~ScriptedUi() { SetUi(m_previous); }

ScriptedUi& ScriptedUi::Answer(MsgButton button) {
  // OK counts as yes too, so Answer(mbOK) followed by an AskYesNo call makes it return true.
  m_answers.push_back({ScriptAnswer::Button, button, button == mbYes || button == mbOK, {}});
  return *this;
}

ScriptedUi& ScriptedUi::Answer(bool yes) {
  m_answers.push_back({ScriptAnswer::Bool, yes ? mbYes : mbNo, yes, {}});
  return *this;
}

ScriptedUi& ScriptedUi::Answer(const QString& text) {
  m_answers.push_back({ScriptAnswer::Text, mbOK, true, text});
  return *this;
}

ScriptedUi& ScriptedUi::Cancel() {
  m_answers.push_back({ScriptAnswer::Cancelled, mbCancel, false, {}});
  return *this;
}

QStringList ScriptedUi::Texts() const {
  QStringList out;
  for (const Call& c : m_calls) out << c.text();
  return out;
}

// Empties the script as well as the record; m_previous is kept, so the destructor still restores
// the earlier implementation.
void ScriptedUi::Clear() {
  m_calls.clear();
  m_answers.clear();
  m_busyCursor.clear();
  m_terminated = false;
}

// Pops the front answer; when the script is spent, out is left untouched and false is returned.
bool ScriptedUi::next(ScriptAnswer& out) {
  if (m_answers.empty()) return false;
  out = m_answers.front();
  m_answers.pop_front();
  return true;
}

QString ScriptedUi::textAnswer(const QString& fallback) {
  ScriptAnswer a;
  if (!next(a)) return fallback;
  // An answer of another kind is still used up and gives an empty text, the same as a cancelled
  // dialog: Answer(true) before OpenFileName yields "".
  return a.kind == ScriptAnswer::Text ? a.text : QString();
}

MsgButton ScriptedUi::MessageBox(const QString& text, const QString& caption, MsgType type,
                                 int buttons, MsgButton defaultButton) {
  m_calls.append({Kind::MessageBox, caption, {text}, type, buttons, defaultButton});
  ScriptAnswer a;
  // Plain information boxes with one button need no script entry.
  if (buttons == mbOK || !next(a)) return defaultButton;
  return a.button;
}

void ScriptedUi::ShowInfoMessage(const QString& text, const QString& caption) {
  m_calls.append({Kind::InfoMessage, caption, {text}});
}

void ScriptedUi::ShowMessage2(const QString& line1, const QString& line2) {
  m_calls.append({Kind::Message2, QStringLiteral("Üzenet"), {line1, line2}});
}

bool ScriptedUi::AskYesNo(const QString& line1, const QString& line2, const QString& line3,
                          const QString& caption) {
  m_calls.append(
      {Kind::AskYesNo, caption, {line1, line2, line3}, MsgType::Confirmation, mbYes | mbNo, mbNo});
  ScriptAnswer a;
  // Any kind of answer works here through its yes field: Answer("x") gives true, while Cancel()
  // gives false.
  if (!next(a)) return false;
  return a.yes;
}

std::optional<QString> ScriptedUi::InputBox(const QString& caption, const QString& prompt,
                                            const QString& value) {
  m_calls.append({Kind::InputBox, caption, {prompt}});
  ScriptAnswer a;
  if (!next(a) || a.kind == ScriptAnswer::Cancelled) return std::nullopt;
  // A Button or Bool answer confirms the box without editing it, so the proposed value comes back.
  return a.kind == ScriptAnswer::Text ? a.text : value;
}

QString ScriptedUi::OpenFileName(const QString& caption, const QString& dir,
                                 const QString& fileName, const QString& filter, const QString&) {
  m_calls.append({Kind::OpenFile, caption, {dir, fileName, filter}});
  return textAnswer({});
}

QString ScriptedUi::SaveFileName(const QString& caption, const QString& dir,
                                 const QString& fileName, const QString& filter, const QString&) {
  m_calls.append({Kind::SaveFile, caption, {dir, fileName, filter}});
  return textAnswer({});
}

QString ScriptedUi::BrowseForFolder(const QString& title, const QString& root) {
  m_calls.append({Kind::Folder, title, {root}});
  return textAnswer({});
}

void ScriptedUi::Terminate(bool immediately) {
  // The mode is recorded as the call's only line, so Texts() shows "immediately" or "loop".
  m_calls.append({Kind::Terminate, {}, {immediately ? "immediately" : "loop"}});
  m_terminated = true;
}

ScriptedUi& ScriptedUi::AnswerButton(int index) {
  ScriptAnswer a{ScriptAnswer::Index, mbNone, false, {}};
  a.index = index;
  m_answers.push_back(a);
  return *this;
}

int ScriptedUi::PasswordBox(const QString& caption, const QString& prompt,
                            const QStringList& buttons, QString& password) {
  m_calls.append({Kind::Password, caption, QStringList{prompt} + buttons});
  ScriptAnswer a;
  // Unscripted, the box counts as cancelled: with two or more buttons the second (index 1) is
  // returned, otherwise -1.
  if (!next(a)) return buttons.size() > 1 ? 1 : -1;
  switch (a.kind) {
    case ScriptAnswer::Text:
      password = a.text;
      return 0;
    case ScriptAnswer::Index:
      return a.index;
    default:
      return buttons.size() > 1 ? 1 : -1;
  }
}
