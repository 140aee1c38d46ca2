/*
 * Drives the compression and extraction libraries for one archive. List reads the end record and
 * the central directory of m_zipFileName into m_dir. Add and Extract each fill a zeroed parameter
 * block for one library call, and the library's progress, name, password and overwrite questions
 * come back through EngineCallback and Callback to the TZipEvents handlers. A call made while
 * m_busy is set returns -255, and StartOperation and EndOperation bracket each library run. A
 * self-extractor's archive is zipped bare and put back behind its stub. A spanned set is written
 * from a temporary archive by SpanWriter and joined by SpanReader before extraction. SetZipComment
 * rewrites the comment in place behind the end record.
 */
#include "z_archiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <list>
#include <vector>

#include "codepage.h"
#include "password_dlg.h"
#include "zip_directory.h"
#include "zip_sfx.h"
#include "zip_span.h"
#include "zip_utils.h"

namespace {

// Add and Extract set Caller to the archiver; a record without one is answered with 0, the answer
// Callback gives for "go on".
int32_t EngineCallback(ZipCallbackStruct* rec) {
  auto* engine = static_cast<TZArchiver*>(rec->Caller);
  return engine ? engine->Callback(rec) : 0;
}

// DoAdd indexes this with each AddStoreSuffixEnum value from assGIF to assEXE, so the entries
// follow that enum's order.
const char* const kSuffixes[] = {"gif", "png", "z",   "zip", "zoo", "arc", "lzh",  "arj", "taz",
                                 "tgz", "lha", "rar", "ace", "cab", "gz",  "gzip", "jar", "exe"};

// The libraries take an on flag as -1 and an off flag as 0.
int32_t Flag(bool on) { return on ? -1 : 0; }

// Texts handed to the libraries stay alive for the whole call.
class TextPool {
 public:
  // A std::list never moves its elements when more are added, so every pointer handed out stays
  // valid until the pool goes out of scope at the end of DoAdd or DoExtract.
  const char* Add(const QByteArray& text) {
    m_texts.push_back(text);
    return m_texts.back().constData();
  }
  // An empty text gives a null pointer; for example, no password leaves PZipPassword null.
  const char* AddOrNull(const QString& text) {
    return text.isEmpty() ? nullptr : Add(text.toUtf8());
  }

 private:
  std::list<QByteArray> m_texts;
};

bool IsExe(const QString& name) { return name.endsWith(".exe", Qt::CaseInsensitive); }

// The error code of a failure that brings no message id of its own (a text raised as it is, a
// set operation that failed without one): the compressor's and the extractor's general error, so
// that Add and Extract never answer 0 after a failure.
constexpr int kAddFailed = 10101;
constexpr int kExtractFailed = 10501;

}  // namespace

TZArchiver::TZArchiver(QObject* sender, TZipEvents* events)
    : TZipBase(sender, events), m_zipLib(this), m_unzLib(this) {
  // Each span operation builds a fresh TZipSpan over this archiver.
  SpanWriter = [this](const QString& in, const QString& out, bool useX) {
    return TZipSpan(*this).WriteSpan(in, out, useX);
  };
  SpanReader = [this](const QString& in, QString& out, bool useX) {
    return TZipSpan(*this).ReadSpan(in, out, useX);
  };
}

TZArchiver::~TZArchiver() {
  // Set first so that Callback answers 0 to anything the libraries report while they are being
  // aborted.
  m_destroying = true;
  AbortDlls();
  ClearDirectory();
}

void TZArchiver::SetActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  if (!active) return;
  if (!m_zipFileName.isEmpty()) List();
  // A comment set while the archiver was inactive is written now, after List has found the end
  // record it needs.
  if (m_commentPending) SetZipComment(m_pendingComment);
}

void TZArchiver::SetZipFileName(const QString& name) {
  m_zipFileName = name;
  if (m_active) List();
}

void TZArchiver::Reentered() {
  m_reentry = true;
  if (Props.Verbose) ReportMessage(0, QStringLiteral("Re-entry"));
}

void TZArchiver::ClearDirectory() {
  while (!m_dir.isEmpty()) m_dir.removeLast();
  m_zipComment.clear();
  m_zipCommentRaw.clear();
  // -1 means no end record is known, and SetZipComment then writes nothing.
  m_eocPosition = -1;
  m_lastDiskNo = 0;
}

QString TZArchiver::ConvertName(const QByteArray& raw, uint16_t flag,
                                uint16_t versionMadeBy) const {
  // Whether a name is OEM-coded depends on the host in version-made-by and the code-page setting;
  // flag bit 0x800 marks a UTF-8 name in the ZIP format.
  bool oem = ZipNameIsOem(versionMadeBy, Props.CodePage == cpOEM, Props.CodePage == cpAuto);
  return ZipDecodeText(raw, flag & 0x800, oem);
}

void TZArchiver::ReadExact(QIODevice& file, char* buffer, qint64 size, int id) {
  if (file.read(buffer, size) != size) throw EZipArchiver::CreateResDisp(id, true);
}

bool TZArchiver::List() {
  ClearDirectory();
  if (m_zipFileName.isEmpty()) return false;
  QString path = ZipLocalPath(m_zipFileName);
  // The backup names its archive before making it: a missing file is an empty directory.
  if (!QFileInfo::exists(path)) return false;
  StartWaitCursor();
  bool ok = false;
  try {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw EZipArchiver::CreateResDisp(11002, true);
    ZipDirectory dir;
    int rc = ReadZipEndRecord(file, dir);
    // 10205 is only reported here when verbose; the nonzero rc is still raised below.
    if (rc == 10205 && Props.Verbose)
      ReportMessage(
          0, QStringLiteral("Opening EOC seek/size error %1Mb").arg(dir.FileSize / (1024 * 1024)));
    // An earlier part of a set is named as such, so the user offers its last part.
    int disk = 0;
    // Only an rc of 11036 asks which part was offered; an answer of 11038 carries that part's disk
    // number in the exception.
    if (const int part = rc == 11036 ? NotLastPartMessage(m_zipFileName, &disk) : 0)
      throw part == 11038 ? EZipArchiver::CreateResDisk(part, disk)
                          : EZipArchiver::CreateResDisp(part, true);
    if (rc) throw EZipArchiver::CreateResDisp(rc, true);
    if (dir.GarbageWarning) ShowZipMessage(10204);
    m_eocPosition = dir.EocPosition;
    m_lastDiskNo = dir.Eoc.ThisDiskNo;
    m_zipCommentRaw = dir.ZipComment;
    m_zipComment = ZipDecodeText(dir.ZipComment, false, Props.CodePage != cpNone);
    if (dir.StructureWarning) ShowZipMessage(10203);
    ReportProgress(NewExtra, ZipExtraStepCaption(9, {}), 0);
    // A spanned set's directory lies on its parts: read when the set is joined.
    rc = m_lastDiskNo != 0 ? 0 : ReadZipCentralDirectory(file, dir);
    for (const ZipCentralEntry& c : dir.Entries) {
      ZipDirEntry e;
      // Copies the header fields by slicing; the name and comment are then replaced by decoded
      // text.
      static_cast<ZipCentralHeader&>(e) = c;
      e.FileName = SetSlash(ConvertName(c.FileName, c.Flag, c.VersionMadeBy), false);
      e.FileComment = ConvertName(c.FileComment, c.Flag, c.VersionMadeBy);
      e.Encrypted = c.Flag & 1;
      e.ExtraData = c.ExtraData;
      m_dir.append(e);
      // OnNewName gets the 1-based count of entries so far. Entries read before a directory error
      // are still added and announced before that error is raised.
      if (m_events->OnNewName) m_events->OnNewName(m_sender, int(m_dir.size()), m_dir.last());
    }
    if (rc) throw EZipArchiver::CreateResDisp(rc, true);
    ok = true;
  } catch (const EZipArchiver& e) {
    ShowExceptionError(e);
  } catch (const std::bad_alloc&) {
    ShowZipMessage(10103);
  }
  StopWaitCursor();
  // Fires after every read that got past the name and existence checks, successful or not.
  if (m_events->OnDirUpdate) m_events->OnDirUpdate(m_sender);
  return ok;
}

int TZArchiver::BuildAutoSFX(const QString& zipName, const QString& exeName) {
  // Without a builder no self-extractor can be made.
  if (!SFXBuilder) throw EZipArchiver::CreateResDisp(10804, true);
  SFXBuilder(zipName, exeName);
  return 0;
}

bool TZArchiver::StartOperation(TZipLibLoader& lib) {
  try {
    lib.LoadLib(TZipLibLoader::hoOperation, 177);
  } catch (const EZipArchiver& e) {
    ShowExceptionError(e);
    return false;
  }
  m_busy = true;
  StartWaitCursor();
  return true;
}

void TZArchiver::EndOperation(TZipLibLoader& lib) {
  StopWaitCursor();
  lib.ReleaseLib(TZipLibLoader::hoOperation);
  m_busy = false;
}

int TZArchiver::Add() {
  if (m_busy) {
    Reentered();
    // A call made while a library runs only records the re-entry and leaves the running
    // operation's state alone.
    return -255;
  }
  m_reentry = false;
  m_errCode = 0;
  m_message.clear();
  m_cancel = false;
  m_details.Clear();
  int r = DoAdd();
  // The specs belong to one call: they are cleared even after a failure, so the caller sets them
  // again before the next Add.
  Props.FSpecArgs.clear();
  Props.FSpecArgsExcl.clear();
  return r;
}

int TZArchiver::DoAdd() {
  m_successCnt = 0;
  const AddOpts& o = Props.AddOptions;
  QStringList specs = Props.FSpecArgs;
  bool freshen = o.Contains(AddFreshen), update = o.Contains(AddUpdate);
  bool span = o.Contains(AddDiskSpan) || o.Contains(AddDiskSpanErase);
  // With no specs only freshen or update can run, and it runs over "*.*" as a freshen; otherwise
  // 10301 is shown.
  if (specs.isEmpty()) {
    if (!freshen && !update) {
      ShowZipMessage(10301);
      return m_errCode;
    }
    specs << QStringLiteral("*.*");
    freshen = true;
  }
  if (m_zipFileName.isEmpty()) {
    ShowZipMessage(10102);
    return m_errCode;
  }
  if (Props.Unattended && o.Contains(AddEncrypt) && Props.Password.isEmpty()) {
    ShowZipMessage(10302);
    return m_errCode;
  }
  // A spanned set is written whole, so it cannot be freshened or updated, nor be a self-extractor.
  if (span && (freshen || update)) {
    ShowZipMessage(10303);
    return m_errCode;
  }
  if (span && IsExe(m_zipFileName)) {
    ShowZipMessage(11041);
    return m_errCode;
  }
  QString archive = ZipLocalPath(m_zipFileName);
  try {
    // A new .exe archive starts as a stub from BuildAutoSFX, so the split below finds an existing
    // file.
    if (IsExe(m_zipFileName) && !QFileInfo::exists(archive))
      BuildAutoSFX(m_zipFileName, m_zipFileName);
    if (span && !SpanWriter) throw EZipArchiver::CreateResDisp(11048, true);
  } catch (const EZipArchiver& e) {
    ShowExceptionError(e, kAddFailed);
    return m_errCode;
  }
  // The compressor writes archives from their first byte: a self-extractor's archive is zipped
  // bare and put back behind its stub afterwards.
  std::unique_ptr<TSFXArchiveSplit> sfxSplit;
  if (IsExe(m_zipFileName) && QFileInfo::exists(archive)) {
    try {
      sfxSplit = std::make_unique<TSFXArchiveSplit>(archive, MakeTempFileName());
    } catch (const EZipArchiver& e) {
      ShowExceptionError(e, kAddFailed);
      return m_errCode;
    }
    // When the split is empty, the compressor writes to the .exe path itself.
    if (sfxSplit->Empty()) sfxSplit.reset();
  }
  if (!StartOperation(m_zipLib)) return m_errCode;
  TextPool texts;
  QString spanTemp;
  ZipLibParams p;
  // Zeroing first leaves every option not set below at 0 or null.
  std::memset(&p, 0, sizeof p);
  std::vector<ZipFileData> fds;
  std::vector<const char*> excl;
  try {
    p.Handle = nullptr;
    p.Caller = this;
    p.Version = 177;
    p.Callback = &EngineCallback;
    p.fTraceEnabled = Flag(Props.Trace);
    // Passwords go to the library cut to 80 characters.
    p.PZipPassword = texts.AddOrNull(Props.Password.left(80));
    QString suffixes;
    for (int s = assGIF; s <= assEXE; ++s)
      if (Props.AddStoreSuffixes.Contains(AddStoreSuffixEnum(s)))
        suffixes += "." + QString::fromLatin1(kSuffixes[s]) + ":";
    if (Props.AddStoreSuffixes.Contains(assEXT)) suffixes += Props.ExtAddStoreSuffixes;
    // With GIF and ZIP chosen and no assEXT, the text is ".gif:.zip:" and becomes ".gif:.zip";
    // ExtAddStoreSuffixes is appended as it is.
    if (suffixes.endsWith(':')) suffixes.chop(1);
    p.PSuffix = texts.AddOrNull(suffixes);
    p.fEncrypt = Flag(o.Contains(AddEncrypt));
    p.fSystem = Flag(o.Contains(AddHiddenFiles));
    p.fVolume = Flag(o.Contains(AddVolume));
    p.fExtra = 0;
    // These three are inverted: -1 when the option is absent.
    p.fNoDirEntries = o.Contains(AddSeparateDirs) ? 0 : -1;
    p.fDate = Flag(o.Contains(AddFromDate));
    p.fVerboseEnabled = Flag(Props.Verbose || Props.Trace);
    p.fQuiet = -1;
    p.fLevel = Props.AddCompLevel;
    p.fJunkDir = o.Contains(AddDirNames) ? 0 : -1;
    p.fRecurse = o.Contains(AddRecurseDirs) ? 0xFFFF : 0;
    p.fGrow = o.Contains(AddSafe) ? 0 : -1;
    p.fForce = Flag(o.Contains(AddForceDOS));
    p.fMove = Flag(o.Contains(AddMove));
    // The sources of a self-extractor or a spanned set go only once that is written.
    QStringList moved;
    // Only then does the library get a list to report moved sources into; they are deleted below,
    // and only when files were added after the join and the span write.
    if (p.fMove && (sfxSplit || span)) p.PMovedSources = &moved;
    p.fUpdate = Flag(update);
    // Update wins when both update and freshen are set.
    p.fFreshen = Flag(freshen && !update);
    p.fLatestTime = Flag(o.Contains(AddZipTime));
    // The date becomes exactly 8 characters in "MM dd yy" order, padded or cut, and is copied into
    // p.Date without a terminator.
    QByteArray from =
        Props.AddFrom.toString(QStringLiteral("MM dd yy")).toLatin1().leftJustified(8, ' ', true);
    std::memcpy(p.Date, from.constData(), 8);
    if (span) {
      spanTemp = MakeTempFileName();
      if (spanTemp.isEmpty()) throw EZipArchiver::CreateResDisp(11027, true);
      QFile::remove(spanTemp);  // the compressor makes a new archive there
      if (Props.Verbose && m_events->OnMessage)
        m_events->OnMessage(m_sender, 0, ZipFmtLoadStr(10111, {SetSlash(spanTemp, false)}));
    }
    // The compressor writes to the span temporary, the bare archive of a self-extractor, or the
    // archive itself, in that order of choice.
    p.PZipFN = texts.Add((span ? spanTemp : sfxSplit ? sfxSplit->BareArchive() : archive).toUtf8());
    p.PTempDir =
        Props.TempDir.isEmpty() ? nullptr : texts.Add(ZipLocalPath(Props.TempDir).toUtf8());
    p.fArchiveFilesOnly = o.Contains(AddArchiveOnly) ? 1 : 0;
    p.fResetArchiveBit = o.Contains(AddResetArchive) ? 1 : 0;
    p.fHowToDelete = Props.HowToDelete == htdAllowUndo ? -1 : 0;
    p.fCodePage = Props.CodePage == cpOEM ? 2 : 0;
    p.fVersion = 177;
    p.PRootDir =
        Props.RootDir.isEmpty() ? nullptr : texts.Add(ZipLocalPath(Props.RootDir).toUtf8());
    // A spanned set's destination is written by SpanWriter, so the folder is neither made nor
    // checked here.
    if (!span && o.Contains(AddForceDest)) ForceDirectory(QFileInfo(archive).path());
    if (!span && !QFileInfo(QFileInfo(archive).path()).isDir())
      throw EZipArchiver::CreateResFmt(10308, {SetSlash(QFileInfo(archive).path(), false)});

    fds.resize(specs.size());
    for (int i = 0; i < specs.size(); ++i) {
      ZipFileData& fd = fds[i];
      std::memset(&fd, 0, sizeof fd);
      QString line = specs[i].trimmed();
      fd.Encrypt = p.fEncrypt;
      fd.Recurse = p.fRecurse;
      // A leading '>' forces recursion for this spec and '|' turns it off. Text after '<' is the
      // spec's own password: "*.txt <pw" encrypts "*.txt" with "pw", and an empty password turns
      // encryption off for that spec.
      if (line.startsWith('>')) {
        fd.Recurse = 0xFFFF;
        line = line.mid(1).trimmed();
      } else if (line.startsWith('|')) {
        fd.Recurse = 0;
        line = line.mid(1).trimmed();
      }
      qsizetype lt = line.indexOf('<');
      if (lt >= 0) {
        QString password = line.mid(lt + 1);
        line = line.left(lt).trimmed();
        if (password.trimmed().isEmpty()) {
          fd.Encrypt = 0;
        } else {
          fd.FileSpecPassword = texts.Add(password.left(80).toUtf8());
          fd.Encrypt = 0xFFFF;
        }
      }
      fd.FileSpec = texts.Add(line.toUtf8());
    }
    p.Argc = int32_t(fds.size());
    p.FDs = fds.data();
    for (const QString& e : Props.FSpecArgsExcl) excl.push_back(texts.Add(e.trimmed().toUtf8()));
    p.TotExFileSpecs = int32_t(excl.size());
    p.ExFiles = excl.data();
    p.fCheck = kZipRecordCheck;
    m_message.clear();
    // The library's result is the count of files handled; only a count above 0 lets the later
    // steps run.
    m_successCnt = m_zipLib.Exec(&p);
    // Puts the bare archive back behind its stub even when nothing was added.
    if (sfxSplit) sfxSplit->Join();
    // A failed span write drops the count to 0 and makes sure the error code is nonzero.
    if (span && m_successCnt > 0 && SpanWriter(spanTemp, m_zipFileName, true) != 0) {
      m_successCnt = 0;
      if (m_errCode == 0) m_errCode = kAddFailed;
    }
    if (m_successCnt > 0 && !moved.isEmpty()) DeleteMovedSources(moved, p.fHowToDelete == -1);
  } catch (const EZipArchiver& e) {
    ShowExceptionError(e, kAddFailed);
    m_successCnt = 0;
  } catch (const std::bad_alloc&) {
    ShowZipMessage(10103);
  }
  // Cleanup runs on every path after StartOperation; List then rereads the archive so that m_dir
  // shows the result.
  sfxSplit.reset();
  if (!spanTemp.isEmpty()) QFile::remove(spanTemp);
  EndOperation(m_zipLib);
  List();
  return m_errCode;
}

int TZArchiver::Extract() {
  if (m_busy) {
    Reentered();
    return -255;
  }
  m_reentry = false;
  m_cancel = false;
  m_details.Clear();
  int r = DoExtract();
  Props.FSpecArgs.clear();
  Props.FSpecArgsExcl.clear();
  return r;
}

int TZArchiver::DoExtract() {
  m_successCnt = 0;
  m_errCode = 0;
  m_message.clear();
  if (m_zipFileName.isEmpty()) {
    ShowZipMessage(10102);
    return m_errCode;
  }
  // A spanned set is joined into a temporary archive first, and that is extracted.
  QString joined;
  // Lists first only when nothing is known, so that m_lastDiskNo can tell whether the archive is
  // the last part of a set.
  if (m_lastDiskNo == 0 && m_dir.isEmpty()) List();
  if (m_lastDiskNo != 0) {
    if (!SpanReader) {
      ShowZipMessage(11048);
      return m_errCode;
    }
    joined = AddTrailingBackslash(
        SetSlash(Props.TempDir.isEmpty() ? QDir::tempPath() : ZipLocalPath(Props.TempDir), false));
    if (SpanReader(m_zipFileName, joined, true) != 0) {
      if (m_errCode == 0) m_errCode = kExtractFailed;
      return m_errCode;
    }
    // A wrong disk offered on the way was shown and asked again: the set is whole now.
    m_errCode = 0;
    m_message.clear();
  }
  // Deletes the joined archive on every return from here on.
  struct Remove {
    QString& name;
    ~Remove() {
      if (!name.isEmpty()) QFile::remove(name);
    }
  } removeJoined{joined};
  // A plain archive that lists no entries gives 11002, unless List already set an error.
  if (m_dir.isEmpty() && joined.isEmpty()) {
    List();
    if (m_dir.isEmpty() && m_errCode == 0) {
      ShowZipMessage(11002);
      return m_errCode;
    }
  }
  // Unattended with no password and no handler: the request count handed to the library becomes 0.
  if (Props.Unattended && Props.Password.isEmpty() && !m_events->OnPasswordError) {
    Props.PasswordReqCount = 0;
    ShowZipMessage(10502);
  }
  if (!StartOperation(m_unzLib)) return m_errCode;
  TextPool texts;
  UnzLibParams p;
  std::memset(&p, 0, sizeof p);
  std::vector<UnzFileData> fds;
  const ExtrOpts& o = Props.ExtrOptions;
  bool test = o.Contains(ExtrTest);
  try {
    p.Handle = nullptr;
    p.Caller = this;
    p.Version = m_unzLib.Version();
    p.Callback = &EngineCallback;
    p.fTraceEnabled = Flag(Props.Trace);
    p.PZipPassword = texts.AddOrNull(Props.Password.left(80));
    p.fTest = Flag(test);
    p.fQuiet = -1;
    p.fVerboseEnabled = Flag(Props.Verbose || Props.Trace);
    p.fUpdate = Flag(o.Contains(ExtrUpdate));
    p.fFreshen = Flag(o.Contains(ExtrFreshen) && !o.Contains(ExtrUpdate));
    p.fDirectories = Flag(o.Contains(ExtrDirNames));
    p.fOverwrite = Flag(o.Contains(ExtrOverWrite));
    const QStringList& specs = Props.FSpecArgs;
    // No specs, or a first spec of "*.*", passes no specs at all; otherwise every spec is passed.
    if (!specs.isEmpty() && specs.first().trimmed() != QStringLiteral("*.*")) {
      fds.resize(specs.size());
      for (int i = 0; i < specs.size(); ++i) {
        std::memset(&fds[i], 0, sizeof fds[i]);
        fds[i].FileSpec = texts.Add(specs[i].trimmed().toUtf8());
      }
    }
    p.Argc = int32_t(fds.size());
    p.PZipFN = texts.Add((joined.isEmpty() ? ZipLocalPath(m_zipFileName) : joined).toUtf8());
    p.FDs = fds.empty() ? nullptr : fds.data();
    // The library's count of password requests is capped at 15.
    p.fPwdReqCount = int32_t(qMin(Props.PasswordReqCount, 15u));
    // A test writes nothing, so the base folder is neither made nor checked.
    if (!Props.ExtrBaseDir.isEmpty() && !test) {
      if (o.Contains(ExtrForceDirs)) ForceDirectory(Props.ExtrBaseDir);
      if (!DirExists(Props.ExtrBaseDir))
        throw EZipArchiver::CreateResFmt(10504, {Props.ExtrBaseDir});
      p.PExtractDir = texts.Add(ZipLocalPath(Props.ExtrBaseDir).toUtf8());
    }
    p.fCheck = kZipRecordCheck;
    m_successCnt = m_unzLib.Exec(&p);
  } catch (const EZipArchiver& e) {
    ShowExceptionError(e, kExtractFailed);
    m_successCnt = 0;
  } catch (...) {
    ShowZipMessage(10501);
    m_successCnt = 0;
  }
  EndOperation(m_unzLib);
  return m_errCode;
}

QString TZArchiver::CallbackText(const ZipCallbackStruct& rec) {
  QByteArray raw;
  // The text comes from FileNameOrMsg when any of its first four bytes is set, otherwise from
  // MsgPtr.
  if (rec.FileNameOrMsg[0] || rec.FileNameOrMsg[1] || rec.FileNameOrMsg[2] || rec.FileNameOrMsg[3])
    raw = QByteArray(rec.FileNameOrMsg, qstrnlen(rec.FileNameOrMsg, sizeof rec.FileNameOrMsg));
  else if (rec.MsgPtr)
    raw = QByteArray(rec.MsgPtr);
  QString text = SetSlash(QString::fromUtf8(raw), false);
  // The high 16 bits of ActionCode hold a message id and bits 8–15 a 1-based start into the text
  // (0 counts as 1); without a loadable message the text is returned as it is.
  int id = int(uint32_t(rec.ActionCode) >> 16);
  QString idText = id ? ZipLoadStr(id) : QString();
  if (idText.isEmpty()) return text;
  int pos = qMax(1, (rec.ActionCode >> 8) & 0xFF);
  return idText + " " + text.mid(pos - 1, qMax<qsizetype>(0, text.size() - pos));
}

void TZArchiver::AfterCallback() {
  // A handler may ask for an abort; without one, pending events are processed so the window keeps
  // responding during a long library run.
  if (m_events->OnAfterCallback) {
    bool abort = false;
    m_events->OnAfterCallback(m_sender, abort);
    if (abort) SetCancel(true);
  } else {
    QCoreApplication::processEvents();
  }
}

int32_t TZArchiver::Callback(ZipCallbackStruct* rec) {
  if (m_destroying || !rec) return 0;
  // The low 6 bits of ActionCode choose the action.
  const int action = rec->ActionCode & 63;
  const int code = rec->ErrorCode;
  const int64_t size = rec->FileSize;
  TZipEvents& ev = *m_events;
  // Answers go back zero-filled and cut to one byte less than the buffer, so they stay terminated.
  auto writeText = [rec](const QString& text) {
    QByteArray bytes = text.toUtf8().left(int(sizeof rec->FileNameOrMsg) - 1);
    std::memset(rec->FileNameOrMsg, 0, sizeof rec->FileNameOrMsg);
    std::memcpy(rec->FileNameOrMsg, bytes.constData(), bytes.size());
  };
  switch (action) {
    case zacTick:
      if (ev.OnTick) ev.OnTick(m_sender);
      break;
    case zacItem:
      ReportProgress(NewFile, CallbackText(*rec), size);
      break;
    case zacProgress:
      ReportProgress(ProgressUpdate, {}, size);
      break;
    case zacEndOfBatch:
      ReportProgress(EndOfBatch, {}, 0);
      break;
    case zacMessage:
      ReportMessage(code, CallbackText(*rec));
      break;
    case zacCount:
      ReportProgress(TotalFiles2Process, {}, code);
      break;
    case zacSize:
      ReportProgress(TotalSize2Process, {}, size);
      break;
    case zacXItem:
      ReportProgress(NewExtra, ZipExtraStepCaption(code, CallbackText(*rec)), size);
      break;
    case zacXProgress:
      ReportProgress(ExtraUpdate, {}, size);
      break;
    case zacNewName: {
      QString name = CallbackText(*rec);
      bool changed = false;
      if (ev.OnSetNewName) ev.OnSetNewName(m_sender, name, changed);
      // Both handlers may rename; the second one also gets the library's original text.
      if (ev.OnSetAddName) ev.OnSetAddName(m_sender, name, CallbackText(*rec), changed);
      if (changed) writeText(SetSlash(name, true));
      // 1 tells the library that the buffer now holds a new name.
      rec->ErrorCode = changed ? 1 : 0;
      break;
    }
    case zacPassword: {
      const bool zip = rec->IsOperationZip != 0;
      QString name = CallbackText(*rec);
      QString password;
      unsigned count = unsigned(qBound(0, rec->Count, 15));
      int answer = TPasswordDlg::pwCancel;
      if (ev.OnPasswordError) {
        int act = 0;
        ev.OnPasswordError(m_sender, zip, password, name, count, act);
        answer = act;
      } else {
        password = zip ? GetAddPassword(answer) : GetExtrPassword(answer);
      }
      // An accepted, non-empty password goes back (at most 80 characters) with ErrorCode 1.
      // Otherwise pwCancel keeps the request count, any other answer sets it to 0, and pwOther
      // also cancels the whole operation.
      if (answer == TPasswordDlg::pwOk && !password.isEmpty()) {
        writeText(password.left(80));
        rec->ErrorCode = 1;
        rec->Count = int32_t(qMin(count, 15u));
      } else {
        std::memset(rec->FileNameOrMsg, 0, sizeof rec->FileNameOrMsg);
        rec->ErrorCode = 0;
        rec->Count = answer == TPasswordDlg::pwCancel ? int32_t(qMin(count, 15u)) : 0;
        if (answer == TPasswordDlg::pwOther) SetCancel(true);
      }
      break;
    }
    case zacCRCError: {
      // Without a handler the answer is 2.
      int doExtract = 2;
      if (ev.OnCRC32Error) ev.OnCRC32Error(m_sender, CallbackText(*rec), doExtract);
      rec->ErrorCode = doExtract;
      break;
    }
    case zacOverwrite:
      // Without a handler ErrorCode is left as the library set it.
      if (ev.OnExtractOverwrite) {
        bool overwrite = Props.ExtrOptions.Contains(ExtrOverWrite);
        ev.OnExtractOverwrite(m_sender, CallbackText(*rec), overwrite);
        rec->ErrorCode = overwrite ? 1 : 0;
      }
      break;
    case zacSkipped: {
      QString name = CallbackText(*rec);
      if (ev.OnExtractSkipped) {
        ev.OnExtractSkipped(m_sender, name, code, code);
      } else {
        // Without a handler a skip is kept in m_errCode and m_message and reported as message
        // 10125.
        if (code != 0) m_errCode = code;
        QString text = "Skipped " + name + " " + QString::number(code);
        m_message = text;
        if (ev.OnMessage) ev.OnMessage(m_sender, 10125, text);
      }
      break;
    }
    case zacComment: {
      QString comment = CallbackText(*rec);
      bool changed = false;
      if (ev.OnFileComment) ev.OnFileComment(m_sender, CallbackText(*rec), comment, changed);
      // A changed comment goes back cut to 511 characters.
      if (changed) writeText(comment.left(511));
      rec->ErrorCode = changed ? 1 : 0;
      break;
    }
    case zacData: {
      QByteArray data;
      bool changed = false;
      if (ev.OnFileExtra) ev.OnFileExtra(m_sender, CallbackText(*rec), data, changed);
      rec->ErrorCode = 0;  // extra data are not passed back by these libraries
      break;
    }
    case zacExtName: {
      QString old = CallbackText(*rec);
      QString name = old;
      bool changed = false;
      if (ev.OnSetExtName) ev.OnSetExtName(m_sender, old, name, changed);
      auto endsWithDelimiter = [](const QString& s) { return s.endsWith('\\') || s.endsWith('/'); };
      // A new name is taken only when it really differs and still ends, or still does not end, in
      // a delimiter, so a file name never turns into a folder name or the other way round.
      if (changed && name != old && endsWithDelimiter(name) == endsWithDelimiter(old)) {
        writeText(SetSlash(name, true));
        rec->ErrorCode = 1;
      } else {
        rec->ErrorCode = 0;
      }
      break;
    }
    default:
      break;
  }
  AfterCallback();
  // A nonzero answer asks the library to stop.
  return m_cancel ? 1 : 0;
}

void TZArchiver::SetCancel(bool cancel) {
  if (cancel != m_cancel) m_cancel = cancel;
}

void TZArchiver::AbortDlls() {
  // Both libraries are stopped and the cancel flag is set, so later callbacks answer 1.
  m_zipLib.Abort();
  m_unzLib.Abort();
  SetCancel(true);
}

QString TZArchiver::GetAddPassword(int& answer) {
  QString first, second;
  // The password is asked twice and both must match; an empty first entry returns empty, and
  // Callback then treats the answer as no password.
  answer = TPasswordDlg::ShowPasswordDialog(ZipLoadStr(10154), ZipLoadStr(10155), 2, first);
  if (answer != TPasswordDlg::pwOk || first.isEmpty()) return {};
  answer = TPasswordDlg::ShowPasswordDialog(ZipLoadStr(10154), ZipLoadStr(10156), 2, second);
  if (answer != TPasswordDlg::pwOk) return {};
  if (first != second) {
    ShowZipMessage(10104);
    answer = TPasswordDlg::pwCancel;
    return {};
  }
  return first;
}

QString TZArchiver::GetExtrPassword(int& answer) {
  QString password;
  answer = TPasswordDlg::ShowPasswordDialog(ZipLoadStr(10154), ZipLoadStr(10155), 6, password);
  return answer == TPasswordDlg::pwOk ? password : QString();
}

void TZArchiver::SetZipComment(const QString& comment) {
  if (!m_active) {
    m_pendingComment = comment;
    m_commentPending = true;
    return;
  }
  m_commentPending = false;
  // Comment bytes are UTF-8 with cpNone, else code page 852, at most 65535 bytes because the end
  // record's length field has two bytes.
  QByteArray raw =
      Props.CodePage == cpNone ? comment.toUtf8() : FromUnicode(comment, CodePage::Cp852);
  raw = raw.left(65535);
  // Nothing is written without an archive or a known end record, or when the bytes are unchanged.
  if (m_zipFileName.isEmpty() || m_eocPosition < 0 || raw == m_zipCommentRaw) return;
  bool began = false;
  try {
    QFile file(ZipLocalPath(m_zipFileName));
    if (!file.open(QIODevice::ReadWrite)) throw EZipArchiver::CreateResDisp(11002, true);
    if (!file.seek(m_eocPosition)) throw EZipArchiver::CreateResDisp(11008, true);
    char eoc[22];
    // The end-of-central-directory signature must be at the stored position before anything is
    // written.
    if (file.read(eoc, 22) != 22 || std::memcmp(eoc, "PK\5\6", 4) != 0)
      throw EZipArchiver::CreateResDisp(11011, true);
    // The comment length is stored little-endian in the record's last two bytes.
    eoc[20] = char(raw.size() & 0xFF);
    eoc[21] = char(raw.size() >> 8);
    began = true;
    if (!file.seek(m_eocPosition) || file.write(eoc, 22) != 22)
      throw EZipArchiver::CreateResDisp(11030, true);
    if (file.write(raw) != raw.size()) throw EZipArchiver::CreateResDisp(11010, true);
    // Resizing cuts off whatever was left of a longer old comment.
    if (!file.resize(m_eocPosition + 22 + raw.size()))
      throw EZipArchiver::CreateResDisp(11010, true);
    m_zipCommentRaw = raw;
    m_zipComment = comment;
  } catch (const EZipArchiver& e) {
    ShowExceptionError(e);
    // Once writing has begun, List rereads the archive so the directory matches what the file now
    // holds.
    if (began) List();
  } catch (const std::bad_alloc&) {
    ShowZipMessage(10103);
  }
}
