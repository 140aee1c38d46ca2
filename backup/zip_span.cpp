/*
 * Splits a single-file zip archive into a set of parts on removable disks or as numbered files,
 * and joins such a set back into one archive. WriteSpan streams the input through WriteToSpan,
 * which asks OpenNextOutputDisk for each new part and keeps every header and record whole on one
 * part. It then rewrites the disk numbers and offsets in the central directory and end record.
 * ReadSpan locates the last part through OpenLastPart to get the end record, walks the central
 * directory, then copies the parts in order through GetNewDisk and SpanRead, bringing every offset
 * onto one disk. Both share the drive, disk-number and progress members, which each resets at its
 * start; failures are thrown as EZipArchiver and turned into negative results by SpanFailure.
 */
#include "zip_span.h"

#include <fcntl.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "file_guard.h"
#include "floppy_drive.h"
#include "ui_services.h"
#include "z_archiver.h"
#include "zip_bytes.h"
#include "zip_directory.h"
#include "zip_messages.h"
#include "zip_utils.h"

namespace {

using namespace ZipBytes;

// Throws the message id as an EZipArchiver; the catch blocks of WriteSpan and ReadSpan turn it
// into a negative result through SpanFailure.
[[noreturn]] void Fail(int id, bool display = true) {
  throw EZipArchiver::CreateResDisp(id, display);
}
// Cancellation unwinds like any other failure, with id 11007 and display passed as false.
[[noreturn]] void Cancelled() { Fail(11007, false); }

// The spanning signature: four bytes written alone at the very start of a set's first part, before
// its first local header; ReadSpan and NotLastPartMessage both check for it.
const QByteArray kSpanMarker("PK\7\x08", 4);
// Chunk size in bytes for copying entry data and for skipping across parts.
constexpr qint64 kBufferSize = 10240;

QString Caption() { return ZipLoadStr(11102); }  // "Confirm"

// The volume label for 0-based disk number disk: disk 0 gives "PKBACK# 001", eleven characters,
// the length EraseFloppy cuts labels to.
QString DiskLabel(int disk) {
  return "PKBACK# " + QString::number(disk + 1).rightJustified(3, '0');
}

// The end record of one part: the last 22 bytes, or a record whose comment ends the file.
bool ReadPartEnd(QFile& file, QByteArray& eoc) {
  qint64 size = file.size();
  if (size < 22) return false;
  // Only the last 65557 bytes are searched: a 22-byte record plus the longest comment a 16-bit
  // length allows.
  qint64 tail = qMin<qint64>(size, 65557);
  if (!file.seek(size - tail)) return false;
  QByteArray b = file.read(tail);
  if (b.size() != tail) return false;
  // Scanning backwards, a signature counts only if its comment length reaches exactly the file's
  // end; e.g. in a 100-byte file with a 5-byte comment the record sits at offset 73. On a match
  // the file is left positioned at the record.
  for (qint64 i = tail - 22; i >= 0; --i) {
    const char* p = b.constData() + i;
    if (p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6 && i + 22 + U16(p + 20) == tail) {
      eoc = b.mid(i, 22);
      return file.seek(size - tail + i);
    }
  }
  return false;
}

// A part number written in digits only; 0 for anything else.
int PartNumber(const QString& digits) {
  // "0", an empty string, a sign or an overflowing value all give 0, so callers read 0 as no part.
  if (digits.isEmpty()) return 0;
  for (QChar c : digits)
    if (c < '0' || c > '9') return 0;
  bool ok = false;
  const int n = digits.toInt(&ok);
  return ok ? n : 0;
}

bool IsZPartName(const QString& path) {
  const QString ext = QFileInfo(path).suffix();
  // True for suffixes such as "z01" or "Z123"; "zip" fails because "ip" is no number, and "z0" is
  // too short.
  return ext.size() >= 3 && ext.startsWith('z', Qt::CaseInsensitive) && PartNumber(ext.mid(1)) > 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TMZipData& TMZipDataList::Items(int index) {
  // An index out of range raises 10110 with the index and the highest valid index.
  if (index < 0 || index >= Count()) throw EZipArchiver::CreateResFmt(10110, {index, Count() - 1});
  return m_items[index];
}

// Names are compared as Latin-1, ignoring case; no match fails with 11026 instead of returning -1,
// so any returned value is a valid index.
int TMZipDataList::IndexOf(const QByteArray& name) const {
  for (int i = 0; i < Count(); ++i)
    if (QString::fromLatin1(m_items[i].FileName)
            .compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0)
      return i;
  Fail(11026);
}

// Finds an entry by where its local header stood in the source, as copied into SourceDisk and
// SourceOffset, so entries with equal names stay apart. No match fails with 11026.
int TMZipDataList::IndexOfHeader(uint16_t disk, qint64 offset) const {
  for (int i = 0; i < Count(); ++i)
    if (m_items[i].SourceDisk == disk && m_items[i].SourceOffset == offset) return i;
  Fail(11026);
}

// Builds the name of 0-based part disk. compat gives the ".z" scheme: for set.zip, disk 0 is
// set.z01, disk 99 is set.z100, and last gives set.zip. Otherwise a three-digit number goes before
// the extension: disk 0 of set.zip is set001.zip. With replace, three characters are first dropped
// from the base, so set003.zip becomes set001.zip.
QString MakePartFileName(const QString& name, int disk, bool compat, bool last, bool replace) {
  QFileInfo fi(name);
  // dir keeps everything before the file name, trailing separator included, so the result stays in
  // the same folder.
  QString dir = name.left(name.size() - fi.fileName().size());
  QString base = fi.completeBaseName(), ext = fi.suffix();
  const int n = disk + 1;
  if (compat) {
    if (last) return dir + base + ".zip";
    return dir + base + ".z" +
           (n < 100 ? QString::number(n).rightJustified(2, '0') : QString::number(n));
  }
  if (replace && base.size() >= 3) base.chop(3);
  return dir + base + QString::number(n).rightJustified(3, '0') + (ext.isEmpty() ? "" : "." + ext);
}

// Decides whether name looks like a part other than a set's last one. Returns the message id for
// that case, or 0 when it does not look like one; for a later part it stores the 1-based part
// number in disk.
int NotLastPartMessage(const QString& name, int* disk) {
  const QString path = ZipLocalPath(name);
  const std::optional<FloppyDrive> drive = FloppyDriveOf(SetSlash(name, false));
  // A floppy labelled by the writer tells its part number from label characters 8 to 10.
  if (drive && drive->label.startsWith(QLatin1String("PKBACK# "))) {
    const int n = PartNumber(drive->label.mid(8, 3));
    if (n == 1) return 11037;
    if (n > 1) {
      *disk = n;
      return 11038;
    }
  }
  const QFileInfo fi(path);
  const QString base = fi.completeBaseName();
  int n = 0;
  QString first;
  // Otherwise the number comes from a ".zNN" suffix or from the base name's last three characters,
  // and first is the name the set's first part would then have.
  if (IsZPartName(path)) {
    n = PartNumber(fi.suffix().mid(1));
    first = MakePartFileName(path, 0, true, false, false);
  } else if (base.size() > 3) {
    n = PartNumber(base.right(3));
    first = MakePartFileName(path, 0, false, false, true);
  }
  // A name ending in digits alone is no part: the set's first part begins with the marker. On
  // floppies the first part is on another disk.
  const auto beginsSet = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(8) == kSpanMarker + QByteArray("PK\3\4", 4);
  };
  // The look at first is made for part 1 on any drive and for every part off floppies.
  if (n <= 0 || ((n == 1 || !drive) && !beginsSet(first))) return 0;
  if (n == 1) return 11045;
  *disk = n;
  return 11038;
}

// ---------------------------------------------------------------------------------------------

TZipSpan::TZipSpan(TZArchiver& engine) : m_engine(engine) {}

TZipSpan::~TZipSpan() = default;

// Must be called from inside a catch block: it rethrows the current exception to sort it, shows
// it, and maps it to -7 for archiver errors, -8 for out of memory or -9 for other standard
// exceptions. The handlers are tried in order, and an exception of any other type leaves
// SpanFailure unhandled.
int TZipSpan::SpanFailure() {
  try {
    throw;
  } catch (const EZipArchiver& e) {
    m_engine.ShowExceptionError(e);
    return -7;
  } catch (const std::bad_alloc&) {
    m_engine.ShowZipMessage(10103);
    return -8;
  } catch (const std::exception& e) {
    m_engine.ShowZipMessage(11024, QString::fromLocal8Bit(e.what()));
    return -9;
  }
}

// Called before each entry and each write, so a cancel request stops the work at the next header
// or chunk.
void TZipSpan::CheckCancel() {
  if (m_engine.Cancel()) Cancelled();
}

// stop marks an error prompt, shown with no caption and the error type; otherwise the confirm
// caption and a warning are used.
int TZipSpan::Ask(const QString& text, int buttons, int defaultButton, bool stop) {
  return Ui().MessageBox(text, stop ? QString() : Caption(),
                         stop ? MsgType::Error : MsgType::Warning, buttons,
                         MsgButton(defaultButton));
}

void TZipSpan::ReadDiskSpace(const QString& dir) {
  // An invalid volume gives -1 for both sizes and leaves the sector size unchanged; a zero block
  // size falls back to 512.
  QStorageInfo info(dir);
  if (!info.isValid()) {
    m_diskFree = m_sizeOfDisk = -1;
    return;
  }
  m_diskFree = info.bytesAvailable();
  m_sizeOfDisk = info.bytesTotal();
  m_sectorSize = info.blockSize() > 0 ? info.blockSize() : 512;
}

SpanOpts TZipSpan::Options() const {
  SpanOpts o = SpanOpts::FromBits(m_engine.Props.SpanOptions);
  // spWipeFiles is also switched on when the add options ask for disks to be erased while
  // spanning.
  if (m_engine.Props.AddOptions.Contains(AddDiskSpanErase)) o << spWipeFiles;
  return o;
}

void TZipSpan::SetDrive(const QString& name) {
  std::optional<FloppyDrive> drive = FloppyDriveOf(SetSlash(name, false));
  // Anything not on a floppy drive counts as fixed; m_driveRoot, such as "A:\", appears in prompts
  // and errors.
  m_fixed = !drive.has_value();
  m_letter = m_fixed ? QChar() : drive->letter;
  m_driveRoot = m_fixed ? QString() : QString(m_letter) + ":\\";
}

QString TZipSpan::Local(const QString& name) const {
  return IsFloppyLetterPath(name) ? LocalPath(name) : ZipLocalPath(name);
}

// Refreshes the label, capacity and free space of the disk in the floppy drive and says whether it
// can be used. Fixed drives always pass, with the sizes left at 0. An unformatted disk is accepted
// only when AddDiskSpanErase is set, and an unmapped drive letter raises 11004.
bool TZipSpan::CheckDiskPresent() {
  m_sizeOfDisk = m_diskFree = 0;
  m_volumeLabel.clear();
  if (m_fixed) return true;
  FloppyDrive d = FloppyDriveSettings(m_letter);
  if (!d.Mapped()) throw EZipArchiver::CreateResDrive(11004, m_driveRoot);
  int state = FloppyVolumeState(d);
  if (state == kErrorNotReady) return false;
  if (state == kErrorNotFormatted && !m_engine.Props.AddOptions.Contains(AddDiskSpanErase))
    return false;
  m_volumeLabel = d.label;
  m_sizeOfDisk = d.capacity;
  m_diskFree = d.Free();
  m_sectorSize = 512;
  return true;
}

// Waits until a usable disk is in the floppy drive, prompting through OnGetNextDisk or a message
// box. A set m_newDisk forces one prompt even when a disk is present, so a filled disk gets
// swapped. Fixed drives only check for cancel, and unattended runs fail with 11025 rather than
// prompt.
void TZipSpan::RequestDisk(bool writing) {
  if (m_fixed) {
    m_newDisk = false;
    CheckCancel();
    return;
  }
  const TZipProperties& p = m_engine.Props;
  if (m_engine.Events().OnTick) m_engine.Events().OnTick(m_engine.Sender());
  int answer = mbOK;
  // The loop goes on while a new disk is due, or while the answer is OK and the disk is still not
  // usable. After it, mbNone fails with 11006 and any other non-OK answer cancels.
  while (m_newDisk || (answer == mbOK && !CheckDiskPresent())) {
    if (p.Unattended) Fail(11025);
    bool stop = false;
    QString text;
    // OpenLastDisk sets m_diskNr to -1 to ask for the set's last disk, and that prompt is shown as
    // an error.
    if (m_diskNr == -1) {
      text = ZipLoadStr(11033);
      stop = true;
    } else if (writing) {
      // Estimates the disk count for the prompt: e.g. a 3,000,000-byte archive with nothing kept
      // free on 1,457,664-byte disks gives 3,000,004 / 1,457,664 = 2, shown as disk 1 of 3.
      qint64 usable = m_sizeOfDisk - m_keepFreeAll;
      if (p.MaxVolumeSize > 0 && p.MaxVolumeSize < m_sizeOfDisk) usable = p.MaxVolumeSize;
      m_totalDisks = m_diskNr;
      if (usable > 0)
        m_totalDisks = int(qMax<qint64>(m_totalDisks, (m_archiveSize + 4 + m_keepFree1) / usable));
      text = usable > 0 ? ZipFmtLoadStr(11034, {m_diskNr + 1, m_totalDisks + 1})
                        : ZipFmtLoadStr(11046, {m_diskNr + 1});
    } else {
      text = ZipFmtLoadStr(11034, {m_diskNr + 1, m_totalDisks + 1});
    }
    text += ZipFmtLoadStr(11035, {m_driveRoot});
    // Cleared before the prompt, so after it the loop repeats only while the disk is still
    // missing.
    m_newDisk = false;
    if (writing && m_diskNr == 0 && CheckDiskPresent()) continue;  // the first disk is there
    if (m_engine.Events().OnGetNextDisk) {
      bool abort = false;
      m_engine.Events().OnGetNextDisk(m_engine.Sender(), m_diskNr + 1, m_totalDisks + 1,
                                      QString(m_letter), abort);
      answer = abort ? mbAbort : mbOK;
    } else {
      answer = Ui().MessageBox(text, QCoreApplication::applicationName(),
                               stop ? MsgType::Error : MsgType::Information, mbOK | mbCancel, mbOK);
    }
  }
  if (answer == mbNone) Fail(11006);
  if (answer != mbOK) Cancelled();
}

// Returns 0 when the disk was emptied and marked formatted. It returns -1 when the disk is missing
// or write-protected, or when its label or format state cannot be set; -2 when the user declines;
// and -3 on fixed drives.
int TZipSpan::FormatRemovableDrive() {
  if (m_fixed) return -3;
  // Formatting is a question; a formatted disk is empty and without a label.
  int answer = Ui().MessageBox(ZipFmtLoadStr(11101, {m_driveRoot}), Caption(), MsgType::Warning,
                               mbYes | mbNo, mbNo);
  if (answer != mbYes) return -2;
  FloppyDrive d = FloppyDriveSettings(m_letter);
  if (!d.Present() || d.writeProtected) return -1;
  DeleteTree(d.directory);
  if (!SetFloppyLabel(m_letter, QString()) || !SetFloppyFormatted(m_letter, true)) return -1;
  return 0;
}

// Removes everything under localDir depth-first: directories are emptied before rmdir, and links
// to directories are removed as files, so their targets are not entered.
void TZipSpan::DeleteTree(const QString& localDir) {
  const QFileInfoList entries = QDir(localDir).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& e : entries) {
    if (e.isDir() && !e.isSymLink()) {
      DeleteTree(e.absoluteFilePath());
      if (m_engine.Props.Trace)
        m_engine.ReportMessage(0, ZipFmtLoadStr(11600, {SetSlash(e.absoluteFilePath(), false)}));
      QDir().rmdir(e.absoluteFilePath());
    } else {
      if (m_engine.Props.Trace)
        m_engine.ReportMessage(0, ZipFmtLoadStr(11601, {SetSlash(e.absoluteFilePath(), false)}));
      QFile::remove(e.absoluteFilePath());
    }
  }
}

// Returns 0 when erased, -1 when formatting failed, -2 when formatting was declined, and -3 when
// erasing was declined with nothing touched. Files are deleted directly when spTryFormat is not
// set, after a question only if ConfirmErase is on.
int TZipSpan::EraseFloppy() {
  int result = -3;
  if (Options().Contains(spTryFormat) && !m_fixed) result = FormatRemovableDrive();
  if (result == -3) {
    if (m_engine.Props.ConfirmErase &&
        Ui().MessageBox(ZipFmtLoadStr(11101, {m_driveRoot}), Caption(), MsgType::Warning,
                        mbYes | mbNo, mbNo) != mbYes)
      return -3;
    FloppyDrive d = FloppyDriveSettings(m_letter);
    if (!m_fixed && d.Present()) DeleteTree(d.directory);
    result = 0;
  }
  // After a successful erase the disk gets m_labelToWrite, cut to the 11 characters a volume label
  // holds.
  if (result == 0 && !Options().Contains(spNoVolumeName) && !m_fixed)
    SetFloppyLabel(m_letter, m_labelToWrite.left(11));
  return result;
}

// Closes the current part stamped with the source archive's time, which OpenNextOutputDisk later
// uses to recognise disks of this same set. It then moves on to the next disk number.
void TZipSpan::FinishDisk() {
  if (m_out.isOpen()) {
    m_out.setFileTime(m_date, QFileDevice::FileModificationTime);
    m_out.close();
  }
  m_bytesOnDisk = 0;
  m_newDisk = true;
  ++m_diskNr;
}

// Makes one attempt to get part m_diskNr ready. Returns false with m_out open and m_freeOnDisk
// set. Returns true when the disk was rejected, is to be retried or is too full; m_newDisk is then
// set and the caller calls again. Each call may prompt for a disk, wipe it, and ask about an
// existing part.
bool TZipSpan::OpenNextOutputDisk() {
  const TZipProperties& p = m_engine.Props;
  const SpanOpts o = Options();
  SetDrive(m_outName);
  RequestDisk(true);
  const bool noLabel = m_fixed || o.Contains(spNoVolumeName);
  // With labels every floppy holds its part under the set's own name; without them each part gets
  // its numbered or ".z" name. last is never passed here, so the final part of a ".z" set is
  // renamed afterwards in WriteSpan.
  m_outPart =
      Local(noLabel ? MakePartFileName(m_outName, m_diskNr, o.Contains(spCompatName), false, false)
                    : m_outName);
  const bool wipe = !m_fixed && o.Contains(spWipeFiles);
  auto doWipe = [&] {
    m_labelToWrite = o.Contains(spNoVolumeName) ? QString() : DiskLabel(m_diskNr);
    int r = EraseFloppy();
    if (r == -2) Cancelled();
    if (r == -1) Fail(11007);
    CheckDiskPresent();
  };
  // Without a handler the wipe asks itself, before the disk is looked at.
  if (wipe && !m_engine.Events().OnStatusDisk) doWipe();
  // previous is the disk number reported to the user: taken from the label of the disk in the
  // drive, or 1 when the label holds no number. Without labels it is m_diskNr + 1, so the
  // earlier-disk case below can arise only on labelled disks.
  int previous = m_diskNr + 1;
  if (!noLabel) {
    bool ok = false;
    previous = m_volumeLabel.mid(8, 3).toInt(&ok);
    if (!ok || previous < 0) previous = 1;
  }
  TZipDiskStatus status;
  QString text;
  QFileInfo part(m_outPart);
  // A floppy without the part is reported blank only when its free space equals its capacity.
  if (!part.exists() && !m_fixed) status << (m_sizeOfDisk != m_diskFree ? dsUsed : dsBlank);
  if (part.exists()) {
    // A part carrying the source archive's time, on a disk numbered before the current one, is an
    // earlier disk of this very set.
    if (part.lastModified() == m_date && previous - 1 < m_diskNr) {
      text = ZipFmtLoadStr(11040, {previous});
      status << dsEarlierDisk;
    } else {
      text = ZipFmtLoadStr(11039, {SetSlash(m_outPart, false)});
      status << dsNameTaken;
    }
  }
  int action = daAccept;
  if (m_engine.Events().OnStatusDisk) {
    m_engine.Events().OnStatusDisk(m_engine.Sender(), previous, SetSlash(m_outPart, false),
                                   int(status.Bits()), action);
    // The wipe follows this disk's answer.
    if (wipe && action == daErase) doWipe();
  } else if (status.Contains(dsEarlierDisk) || status.Contains(dsNameTaken)) {
    int answer = Ask(text, mbYes | mbNo | mbCancel, mbNo, false);
    // Without a handler, Yes overwrites, No asks for another disk and Cancel stops; only an
    // earlier disk or a taken name leads to the question.
    action = answer == mbYes ? daAccept : answer == mbNo ? daReject : daCancel;
  }
  if (action == daCancel) Cancelled();
  // Rejected: no part is opened, and the set m_newDisk makes RequestDisk ask for another disk.
  if (action == daReject) {
    m_bytesOnDisk = 0;
    m_newDisk = true;
    return true;
  }
  const bool writeProtected = !m_fixed && FloppyDriveSettings(m_letter).writeProtected;
  // A link under the part's name is someone else's file: refused like a part not made.
  while (writeProtected ||
         OpenForWriting(m_out, m_outPart, O_CREAT | O_TRUNC, QIODevice::Unbuffered) != 0) {
    // The loop body always returns: Retry leaves m_newDisk set, so the next call asks for a disk
    // again.
    int answer = Ask(ZipLoadStr(11009), mbRetry | mbCancel, mbRetry, true);
    if (answer == mbNone) Fail(11006);
    if (answer != mbRetry) Cancelled();
    m_bytesOnDisk = 0;
    m_newDisk = true;
    return true;
  }
  if (m_fixed)
    ReadDiskSpace(QFileInfo(m_outPart).absolutePath());
  else
    CheckDiskPresent();
  // Keep-free amounts are rounded up to whole sectors once per run: e.g. 1000 bytes with 512-byte
  // sectors become 1024.
  if (!m_keepRounded && ((m_diskNr == 0 && m_keepFree1 > 0) || m_keepFreeAll > 0) &&
      m_sectorSize > 0) {
    auto round = [this](qint64 v) { return (v + m_sectorSize - 1) / m_sectorSize * m_sectorSize; };
    m_keepFree1 = round(m_keepFree1);
    m_keepFreeAll = round(m_keepFreeAll);
    m_keepRounded = true;
  }
  // What is kept free on every disk is taken off once.
  m_freeOnDisk = m_diskFree - m_keepFreeAll;
  // E.g. 1,457,664 bytes free, nothing kept on all disks and 1024 kept on the first leave
  // 1,456,640 bytes for disk 0.
  if (p.MaxVolumeSize > 0 && p.MaxVolumeSize < m_freeOnDisk) m_freeOnDisk = p.MaxVolumeSize;
  if (m_diskNr == 0) m_freeOnDisk -= m_keepFree1;
  // Too little room: the empty part just created is deleted and the disk refused. With a handler
  // only daCancel stops; any other action moves on to ask for the next disk.
  if (m_freeOnDisk < p.MinFreeVolumeSize) {
    m_out.close();
    QFile::remove(m_outPart);
    TZipDiskStatus full{dsTooFull};
    if (m_engine.Events().OnStatusDisk) {
      int act = daAccept;
      m_engine.Events().OnStatusDisk(m_engine.Sender(), previous, SetSlash(m_outPart, false),
                                     int(full.Bits()), act);
      if (act == daCancel) Cancelled();
    } else {
      int answer = Ask(ZipLoadStr(11032), mbRetry | mbCancel, mbRetry, true);
      if (answer == mbNone) Fail(11006);
      if (answer != mbRetry) Cancelled();
    }
    m_bytesOnDisk = 0;
    m_newDisk = true;
    return true;
  }
  // The label is written only once the part is open, and failing to write it is fatal with 11005.
  if (!noLabel && !SetFloppyLabel(m_letter, DiskLabel(m_diskNr))) Fail(11005);
  return false;
}

// Mode 2 reports through the extra progress against one total. Mode 1 announces the file count and
// byte total for per-file progress. ReportBytes routes by the mode, and mode 0 reports nothing.
void TZipSpan::StartProgress(bool useXProgress, int extraStep, int files, qint64 total) {
  if (useXProgress) {
    m_engine.ReportProgress(NewExtra, ZipExtraStepCaption(extraStep, {}), total);
    m_progressMode = 2;
  } else {
    m_engine.ReportProgress(TotalFiles2Process, {}, files);
    m_engine.ReportProgress(TotalSize2Process, {}, total);
    m_progressMode = 1;
  }
  m_batchStarted = true;
}

void TZipSpan::ReportBytes(qint64 count) {
  if (m_progressMode == 2)
    m_engine.ReportProgress(ExtraUpdate, {}, count);
  else if (m_progressMode == 1)
    m_engine.ReportProgress(ProgressUpdate, {}, count);
}

void TZipSpan::EndProgress() {
  m_progressMode = 0;
  // EndOfBatch is sent only if StartProgress ran, so failures before it send none.
  if (m_batchStarted) m_engine.ReportProgress(EndOfBatch, {}, 0);
  m_batchStarted = false;
}

// Appends length bytes to the set, opening disks as needed. A minimum above 0 marks the bytes as
// one unit of that size that must lie whole on one disk (the marker, headers, records); minimum 0
// lets data run on across disks.
void TZipSpan::WriteToSpan(const char* buffer, qint64 length, qint64 minimum) {
  if (m_engine.Events().OnTick) m_engine.Events().OnTick(m_engine.Sender());
  CheckCancel();
  while (true) {
    // OpenNextOutputDisk returns false only with m_out open, so the inner loop ends with a part
    // ready.
    while (!m_out.isOpen()) {
      while (OpenNextOutputDisk()) {
      }
    }
    // E.g. a 46-byte header facing 30 free bytes on a disk that already holds data goes whole onto
    // the next disk.
    if (minimum > 0 && minimum > m_freeOnDisk) {
      // A unit that does not fit even an empty disk would ask for disks for ever.
      if (m_bytesOnDisk == 0) Fail(11010);
      FinishDisk();
      continue;
    }
    qint64 count = std::min({length, m_freeOnDisk, qint64(2147483647)});
    qint64 written = m_out.write(buffer, count);
    if (written < 0) Fail(11010);
    // m_bytesOnDisk is not yet advanced for this write, so cutting the file back to it removes
    // exactly the partial unit.
    if (written < count && minimum > 0) {
      // A unit is never split: what went onto this disk is cut off, all of it goes on the next.
      m_out.resize(m_bytesOnDisk);
      FinishDisk();
      continue;
    }
    ReportBytes(written);
    m_bytesOnDisk += written;
    m_freeOnDisk -= written;
    buffer += written;
    length -= written;
    if (length == 0) return;
    // Bytes still left mean this disk is full, because the free space ran out or the write came up
    // short. It is closed and the rest goes on the next disk: e.g. 10240 bytes with 4000 free put
    // 4000 here and 6240 on the next.
    m_freeOnDisk = 0;
    FinishDisk();
  }
}

// Writes inFileName as a spanned set named after outFileName and returns 0 or SpanFailure's
// negative code. The central directory is read first for each entry's compressed size. Then the
// local entries are copied in file order from offset 0, followed by the directory and the end
// record with their disk numbers and offsets rewritten.
int TZipSpan::WriteSpan(const QString& inFileName, const QString& outFileName, bool useXProgress) {
  const TZipProperties& p = m_engine.Props;
  m_progressMode = 0;
  m_batchStarted = false;
  m_diskNr = 0;
  m_freeOnDisk = 0;
  m_newDisk = true;
  m_bytesOnDisk = 0;
  m_totalDisks = -1;
  m_outName = outFileName;
  m_keepFree1 = p.KeepFreeOnDisk1;
  m_keepFreeAll = p.KeepFreeOnAllDisks;
  m_keepRounded = false;
  m_engine.StartWaitCursor();
  int result = 0;
  try {
    QString in = ZipLocalPath(inFileName);
    if (!QFileInfo(in).isFile()) Fail(11001);
    // A name without a file part, or a floppy path with no local mapping, cannot hold parts.
    if (QFileInfo(SetSlash(outFileName, true)).fileName().isEmpty() ||
        (IsFloppyLetterPath(outFileName) && LocalPath(outFileName).isEmpty()))
      Fail(11009);
    m_in.setFileName(in);
    if (!m_in.open(QIODevice::ReadOnly)) Fail(11001);
    ZipDirectory dir;
    int rc = ReadZipEndRecord(m_in, dir);
    if (rc) Fail(rc);
    rc = ReadZipCentralDirectory(m_in, dir);
    if (rc) Fail(rc);
    // The input's time is stamped on every part and identifies disks of this set when one is
    // reinserted.
    m_date = QFileInfo(in).lastModified();
    m_archiveSize = m_in.size();
    SetDrive(outFileName);
    if (!m_in.seek(0)) Fail(11008);
    const int count = dir.Eoc.TotalEntries;
    TMZipDataList list(count);
    for (int i = 0; i < count; ++i) {
      TMZipData& d = list.Items(i);
      // The Source fields keep the input's disk and offset as lookup keys, while DiskNo and
      // RelOffLocal are replaced by where each header lands.
      d.DiskNo = dir.Entries[i].StartOnDisk;
      d.RelOffLocal = dir.Entries[i].RelOffLocalHdr;
      d.SourceDisk = d.DiskNo;
      d.SourceOffset = d.RelOffLocal;
      d.ComprSize = dir.Entries[i].ComprSize;
      d.FileName = dir.Entries[i].FileName;
      d.FileNameLen = uint16_t(d.FileName.size());
    }
    // The marker is written first as its own 4-byte unit, so it starts the first part.
    WriteToSpan(kSpanMarker.constData(), 4, 4);
    StartProgress(useXProgress, 11, count, m_archiveSize);

    std::vector<char> buf(kBufferSize);
    qint64 pos = 0;
    for (int i = 0; i < count; ++i) {
      CheckCancel();
      std::array<char, 30> header;
      if (m_in.read(header.data(), 30) != 30) Fail(11012);
      if (std::memcmp(header.data(), "PK\3\4", 4) != 0) Fail(11014);
      // Local header: name length at 26, extra length at 28. Header, name and extra are written as
      // one unit, so a header never straddles two parts.
      qint64 nameLen = U16(header.data() + 26), extraLen = U16(header.data() + 28);
      QByteArray rest = m_in.read(nameLen + extraLen);
      if (rest.size() != nameLen + extraLen) Fail(11012);
      // The entry is the one whose directory header points here, whatever its name.
      TMZipData& d = list.Items(list.IndexOfHeader(dir.Eoc.ThisDiskNo, pos));
      m_engine.ReportMessage(
          0, ZipLoadStr(10105) + SetSlash(QString::fromUtf8(rest.left(nameLen)), false));
      const QByteArray unit = QByteArray(header.data(), 30) + rest;
      // The data to follow is the compressed size, plus a 16-byte data descriptor when flag bit 3
      // is set: e.g. 1000 compressed bytes with the bit give 1016.
      qint64 data = qint64(d.ComprSize) + ((U16(header.data() + 6) & 8) ? 16 : 0);
      if (!useXProgress)
        m_engine.ReportProgress(NewFile, SetSlash(QString::fromUtf8(rest.left(nameLen)), false),
                                unit.size() + data);
      WriteToSpan(unit.constData(), unit.size(), unit.size());
      d.DiskNo = uint16_t(m_diskNr);
      // The unit ends at m_bytesOnDisk on the disk it landed on, so its start is that minus its
      // size; on disk 0 this includes the 4-byte marker.
      d.RelOffLocal = d.NewOffset = m_bytesOnDisk - unit.size();
      // pos tracks the input offset of the next local header, the key for the lookup above.
      pos += unit.size() + data;
      while (data > 0) {
        qint64 n = m_in.read(buf.data(), qMin<qint64>(data, kBufferSize));
        if (n <= 0) Fail(11021);
        WriteToSpan(buf.data(), n, 0);
        data -= n;
      }
    }

    m_engine.ReportMessage(0, ZipLoadStr(10105) + ZipLoadStr(11047));
    if (!useXProgress)
      m_engine.ReportProgress(NewFile, ZipLoadStr(11047),
                              qint64(dir.Eoc.CentralSize) + 22 + dir.Eoc.ZipCommentLen);
    // Central headers: name, extra and comment lengths sit at 28, 30 and 32; the disk start at 34
    // and local offset at 42 are looked up and replaced by the new ones.
    if (!m_in.seek(dir.Eoc.CentralOffset)) Fail(11008);
    int cdDisk = -1;
    qint64 cdOffset = 0;
    for (int i = 0; i < count; ++i) {
      CheckCancel();
      QByteArray fixed = m_in.read(46);
      if (fixed.size() != 46) Fail(11013);
      if (!fixed.startsWith(QByteArray("PK\1\2", 4))) Fail(11015);
      char* f = fixed.data();
      qint64 more = qint64(U16(f + 28)) + U16(f + 30) + U16(f + 32);
      QByteArray rest = m_in.read(more);
      if (rest.size() != more) Fail(11013);
      TMZipData& d = list.Items(list.IndexOfHeader(U16(f + 34), U32(f + 42)));
      Put16(f + 34, d.DiskNo);
      Put32(f + 42, uint32_t(d.NewOffset));
      QByteArray unit = fixed + rest;
      WriteToSpan(unit.constData(), unit.size(), unit.size());
      // The first central header's disk and offset are what the end record will name.
      if (cdDisk < 0) {
        cdDisk = m_diskNr;
        cdOffset = m_bytesOnDisk - unit.size();
      }
    }
    if (!m_in.seek(dir.EocPosition)) Fail(11008);
    QByteArray eoc = m_in.read(22);
    if (eoc.size() != 22) Fail(11008);
    // The comment length sits at offset 20 of the record; record and comment are written as one
    // unit.
    QByteArray comment = m_in.read(U16(eoc.constData() + 20));
    if (comment.size() != U16(eoc.constData() + 20)) Fail(11023);
    QByteArray unit = eoc + comment;
    // The record names the disk it lands on: make room for it first.
    while (!m_out.isOpen() || unit.size() > m_freeOnDisk) {
      if (m_out.isOpen()) {
        if (m_bytesOnDisk == 0) Fail(11010);
        FinishDisk();
      }
      while (OpenNextOutputDisk()) {
      }
    }
    // With no entries, the directory is given as starting where the record goes.
    if (cdDisk < 0) {
      cdDisk = m_diskNr;
      cdOffset = m_bytesOnDisk;
    }
    char* e = unit.data();
    // Fields rewritten: this disk at 4, directory disk at 6, directory offset at 16; the entry
    // counts and directory size stay as read.
    Put16(e + 4, uint16_t(m_diskNr));
    Put16(e + 6, uint16_t(cdDisk));
    Put32(e + 16, uint32_t(cdOffset));
    WriteToSpan(unit.constData(), unit.size(), unit.size());
    m_totalDisks = m_diskNr;
    m_progressMode = 0;
  } catch (...) {
    result = SpanFailure();
  }
  m_engine.StopWaitCursor();
  EndProgress();
  // Reached on success and on failure alike: the open part is closed with the input's time either
  // way.
  if (m_out.isOpen()) {
    m_out.setFileTime(m_date, QFileDevice::FileModificationTime);
    m_out.close();
  }
  m_in.close();
  // On a fixed drive the last part of a ".z" set takes the set's own name; on a floppy it keeps
  // its part name. A part once written is never deleted for the rename.
  QString target = ZipLocalPath(m_outName);
  // Only a ".z" set on a fixed drive is renamed, and only when the last part's name differs from
  // the target.
  if (result == 0 && m_fixed && SpanOpts::FromBits(p.SpanOptions).Contains(spCompatName) &&
      QFileInfo(target).absoluteFilePath() != QFileInfo(m_outPart).absoluteFilePath()) {
    bool move = true;
    if (QFileInfo::exists(target)) {
      TZipDiskStatus status{dsNameTaken};
      QString text = ZipFmtLoadStr(11039, {SetSlash(m_outName, false)});
      int answer;
      if (m_engine.Events().OnStatusDisk) {
        int action = daAccept;
        m_engine.Events().OnStatusDisk(m_engine.Sender(), m_diskNr, m_outName, int(status.Bits()),
                                       action);
        // A handler's daAccept counts as Yes; any other action keeps the part under its own name.
        answer = action == daAccept ? mbYes : mbNo;
      } else {
        answer = Ask(text, mbYes | mbNo, mbNo, false);
      }
      move = answer == mbYes;
      // mbNone shows 11006 and leaves the part unrenamed; No keeps the part and reports its name.
      if (answer == mbNone)
        m_engine.ShowZipMessage(11006);
      else if (answer == mbNo)
        m_engine.ReportMessage(11050, ZipFmtLoadStr(11050, {SetSlash(m_outPart, false)}));
    }
    // Renamed over the old file in one step: should that fail, the part stays as it is and the
    // set is not reported as written.
    if (move && RenameOver(m_outPart, target) != 0) {
      m_engine.ShowExceptionError(EZipArchiver::CreateResFmt(11050, {SetSlash(m_outPart, false)}));
      result = -7;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

QString TZipSpan::PartName(int disk) const {
  // Name of part disk when reading. It is the last part's own name for the last disk, and for
  // every disk of a set written with labels. Otherwise it is derived from that name: e.g. last
  // part set003.zip gives set001.zip for disk 0, and set.zip gives set.z02 for disk 1.
  if (disk == m_totalDisks || (!m_readCompat && !m_readNumbered)) return m_lastPartName;
  return ZipLocalPath(MakePartFileName(m_lastPartName, disk, m_readCompat, false, m_readNumbered));
}

// Switches reading to part disk: closes the current part, prompts for the disk on floppies and
// opens what CheckPartOnDisk finds. A missing part is fatal on fixed drives (11001); on floppies
// it is reported and the disk asked for again.
void TZipSpan::GetNewDisk(int disk) {
  m_in.close();
  m_diskNr = disk;
  while (true) {
    m_newDisk = true;
    RequestDisk(false);
    const QString name = CheckPartOnDisk();
    if (!name.isEmpty()) {
      if (m_engine.Props.Verbose)
        m_engine.ReportMessage(0, ZipFmtLoadStr(11602, {SetSlash(name, false)}));
      m_in.setFileName(name);
      if (m_in.open(QIODevice::ReadOnly)) return;
    }
    if (m_fixed) Fail(11001);
    m_engine.ShowZipMessage(11001);
  }
}

// Finds part m_diskNr on the present disk, or returns empty. A floppy whose label is this disk's
// writer label holds the part under the last part's name.
QString TZipSpan::CheckPartOnDisk() const {
  if (!m_fixed && m_volumeLabel == DiskLabel(m_diskNr) && QFileInfo::exists(m_lastPartName))
    return m_lastPartName;
  if (!m_fixed && !m_readCompat && !m_readNumbered) {
    // The last part under the set's own name: a labelled disk is told by its label, a disk
    // without one by the part it holds, numbered or ".z" (as the last part was once renamed on
    // floppies too).
    if (m_volumeLabel.startsWith(QLatin1String("PKBACK# "))) return {};
    if (m_diskNr == m_totalDisks) return QFileInfo::exists(m_lastPartName) ? m_lastPartName : "";
    for (bool compat : {true, false}) {
      const QString name =
          ZipLocalPath(MakePartFileName(m_lastPartName, m_diskNr, compat, false, false));
      if (QFileInfo::exists(name)) return name;
    }
    return {};
  }
  const QString name = PartName(m_diskNr);
  // On fixed drives the derived name is returned even when missing, so the open in GetNewDisk
  // fails instead.
  return m_fixed || QFileInfo::exists(name) ? name : QString();
}

// Reads exactly size bytes or fails with id. When the current part runs out and later parts
// remain, reading moves on to the next part. A short read before the part's end, or the end of the
// last part, fails.
void TZipSpan::SpanRead(char* buffer, qint64 size, int id) {
  // A record cut at a part's end goes on in the next part.
  while (size > 0) {
    qint64 n = m_in.read(buffer, size);
    if (n < 0) Fail(id);
    buffer += n;
    size -= n;
    if (size == 0) return;
    if (!m_in.atEnd() || m_diskNr >= m_totalDisks) Fail(id);
    GetNewDisk(m_diskNr + 1);
  }
}

QByteArray TZipSpan::SpanRead(qint64 size, int id) {
  QByteArray b(size, '\0');
  SpanRead(b.data(), size, id);
  return b;
}

// Skips by reading through SpanRead, so a skip can also cross into the next part.
void TZipSpan::SpanSkip(qint64 size, int id) {
  std::vector<char> buf(kBufferSize);
  while (size > 0) {
    qint64 n = qMin<qint64>(size, kBufferSize);
    SpanRead(buf.data(), n, id);
    size -= n;
  }
}

// Finds the set's last part, returning its end record in eoc and its path in name. Returns 0; 1
// when the user aborted through OnGetNextDisk; or -1 after showing an archiver error and clearing
// name. Exceptions of other types pass through.
int TZipSpan::OpenLastPart(QString& name, QByteArray& eoc) {
  try {
    SetDrive(name);
    CheckDiskPresent();
    return m_fixed ? OpenLastPartFile(name, eoc) : OpenLastDisk(name, eoc);
  } catch (const EZipArchiver& e) {
    m_engine.ShowExceptionError(e);
    name.clear();
    return -1;
  }
}

// On a fixed drive: an existing file is taken as the last part of a ".z" or numbered set. A
// missing .zip name is looked for as numbered parts set001.zip, set002.zip and so on, until one
// holds an end record.
int TZipSpan::OpenLastPartFile(QString& name, QByteArray& eoc) {
  QString path = Local(name);
  QFileInfo fi(path);
  const bool compatOption = SpanOpts::FromBits(m_engine.Props.SpanOptions).Contains(spCompatName);
  if (!fi.exists()) {
    // The numbered parts in turn; the one that holds the end record is the last.
    if (fi.suffix().toUpper() != "ZIP") Fail(11002);
    for (int n = 0;; ++n) {
      QString part = ZipLocalPath(MakePartFileName(name, n, false, false, false));
      QFile f(part);
      if (!f.open(QIODevice::ReadOnly)) Fail(11002);
      QByteArray e;
      if (ReadPartEnd(f, e)) {
        // The part holding the end record must give itself as that disk, and the set must not also
        // have a ".z01" first part; both cases fail with 11002, as does a numbered part that
        // cannot be opened.
        if (U16(e.constData() + 4) != n) Fail(11002);
        if (QFileInfo::exists(MakePartFileName(path, 0, true, false, false))) Fail(11002);
        path = part;
        break;
      }
    }
    m_readCompat = false;
  } else {
    // A name without a part number is the last part of a ".z" set.
    QString base = fi.completeBaseName();
    // E.g. set003.zip is numbered when set001.zip exists; otherwise, or with the compatible-name
    // option, the ".z" naming is assumed.
    bool numbered = base.size() > 3 && base.right(3).toInt() > 0 &&
                    QFileInfo::exists(MakePartFileName(path, 0, false, false, true));
    m_readCompat = compatOption || !numbered;
  }
  m_readNumbered = !m_readCompat;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || !ReadPartEnd(f, eoc)) Fail(11036);
  name = path;
  return 0;
}

// Returns the first file name in folder, in name order ignoring case, made of base and a part
// suffix, and stores its number. With zNames, ".zNN" counts and ".zip" is number 99999, and names
// with a further dot are skipped. Otherwise exactly three digits and ".zip" must follow: e.g.
// set002.zip gives 2.
QString TZipSpan::FindPartFile(const QString& folder, const QString& base, bool zNames,
                               int* number) {
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System,
                                                         QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    const QString name = file.fileName();
    if (!name.startsWith(base, Qt::CaseInsensitive)) continue;
    const QString rest = name.mid(base.size());
    int n = 0;
    if (zNames) {
      if (rest.size() < 4 || !rest.startsWith(".z", Qt::CaseInsensitive) ||
          rest.indexOf('.', 1) > 0)
        continue;
      const QString digits = rest.mid(2).toUpper();
      n = digits == QLatin1String("IP") ? 99999 : PartNumber(digits);
    } else {
      if (rest.size() != 7 || !rest.endsWith(".zip", Qt::CaseInsensitive)) continue;
      n = PartNumber(rest.left(3));
    }
    if (n > 0) {
      if (number) *number = n;
      return name;
    }
  }
  return {};
}

// On a floppy: the disk in the drive is read as the set's last disk until a file on it holds an
// end record, prompting for other disks in between. The naming scheme is settled along the way.
int TZipSpan::OpenLastDisk(QString& name, QByteArray& eoc) {
  QString path = Local(name);
  const QString folder = QFileInfo(path).absolutePath();
  const QString base = QFileInfo(path).completeBaseName();
  m_readCompat =
      SpanOpts::FromBits(m_engine.Props.SpanOptions).Contains(spCompatName) || IsZPartName(path);
  m_readNumbered = false;
  // Not on the disk in the drive under its own name: a part file of the set there.
  bool searched = false;
  int partNo = -1;
  if (!QFileInfo::exists(path)) {
    // Numbered names are searched first; the ".z" naming is taken only when none is found.
    QString found = FindPartFile(folder, base, false, &partNo);
    m_readCompat = found.isEmpty();
    if (found.isEmpty()) found = FindPartFile(folder, base, true, &partNo);
    if (found.isEmpty()) Fail(11002);
    searched = true;
    m_readNumbered = !m_readCompat;
    path = folder + "/" + found;
  }
  // The last disk is asked for until the file holds an end record.
  QFile f(path);
  // RequestDisk first waits for any disk. A handler is then asked for the last disk with numbers 0
  // and 0, and an abort returns 1. Without a handler, m_diskNr -1 makes RequestDisk prompt for the
  // last disk as an error.
  while (!(f.open(QIODevice::ReadOnly) && ReadPartEnd(f, eoc))) {
    f.close();
    RequestDisk(false);
    if (m_engine.Events().OnGetNextDisk) {
      bool abort = false;
      m_engine.Events().OnGetNextDisk(m_engine.Sender(), 0, 0, QString(m_letter), abort);
      if (abort) return 1;
      CheckDiskPresent();
    } else {
      m_newDisk = true;
      m_diskNr = -1;
      RequestDisk(false);
    }
    if (searched) {
      // The naming found first names the part on this disk too.
      const QString found = FindPartFile(folder, base, m_readCompat, &partNo);
      if (found.isEmpty()) {
        m_engine.ShowZipMessage(11002);
        name.clear();
        return -1;
      }
      path = folder + "/" + found;
    } else {
      path = Local(name);
    }
    f.setFileName(path);
  }
  // A part file found that is a whole archive of its own, not a set's last part.
  const bool firstPart = f.seek(0) && f.read(8) == kSpanMarker + QByteArray("PK\3\4", 4);
  // Recognised by an end record naming disk 0 together with no marker at the file's start.
  if (searched && !firstPart && U16(eoc.constData() + 4) == 0 && partNo > 0) Fail(11002);
  // A name given directly is numbered when its last three digits equal the end record's disk
  // number plus one: e.g. set003.zip with disk 2.
  if (!searched && !m_readCompat)
    m_readNumbered = base.size() > 3 && PartNumber(base.right(3)) == U16(eoc.constData() + 4) + 1;
  name = path;
  return 0;
}

// Joins the set whose last part is inFileName into one archive and returns 0 or a negative code.
// outFilePath receives the written path; on failure it is cleared and the partial file removed.
// The central directory is read twice: once to collect each entry's size and source position, and
// again after the entries are copied, to write it with new offsets.
int TZipSpan::ReadSpan(const QString& inFileName, QString& outFilePath, bool useXProgress) {
  const TZipProperties& p = m_engine.Props;
  m_progressMode = 0;
  m_batchStarted = false;
  m_diskNr = -1;
  m_newDisk = false;
  m_engine.StartWaitCursor();
  int result = 0;
  QString outPath;
  try {
    // With no file name given a temporary file is used. Otherwise the named file is erased first,
    // and the output gets the extension .zip in the same folder.
    if (QFileInfo(SetSlash(outFilePath, true)).fileName().isEmpty()) {
      outPath = m_engine.MakeTempFileName();
      if (outPath.isEmpty()) Fail(11027);
    } else {
      outPath = ZipLocalPath(outFilePath);
      if (QFileInfo::exists(outPath)) EraseFile(outPath, p.HowToDelete == htdFinal);
      QFileInfo fi(outPath);
      outPath = fi.absolutePath() + "/" + fi.completeBaseName() + ".zip";
    }
    QString last = inFileName;
    QByteArray eoc;
    int found = OpenLastPart(last, eoc);
    // 1 is an abort at the disk prompt. Other failures were already shown by OpenLastPart, so the
    // method returns -9 at once.
    if (found == 1) Fail(11007);
    if (found != 0) {
      m_engine.StopWaitCursor();
      outFilePath.clear();
      return -9;
    }
    m_lastPartName = last;
    m_date = QFileInfo(last).lastModified();
    if (OpenForWriting(m_out, outPath, O_CREAT | O_TRUNC) != 0) Fail(11009);
    // End record: this disk at 4 is the last part's index; the directory disk is at 6, the entry
    // count at 10, the directory size at 12 and its offset at 16.
    m_totalDisks = U16(eoc.constData() + 4);
    const int cdDisk = U16(eoc.constData() + 6);
    const int count = U16(eoc.constData() + 10);
    const qint64 cdSize = U32(eoc.constData() + 12), cdOffset = U32(eoc.constData() + 16);
    if (cdDisk > m_totalDisks) Fail(11013);

    TMZipDataList list(count);
    // Progress total: comment, directory and end record, plus each entry's header, name, extra,
    // data and descriptor. The central extra length stands in for the local one, so the sum can
    // differ from what is copied.
    qint64 total = qint64(U16(eoc.constData() + 20)) + cdSize + 22;
    auto toDirectory = [&] {
      GetNewDisk(cdDisk);
      if (!m_in.seek(cdOffset)) Fail(11008);
    };
    toDirectory();
    for (int i = 0; i < count; ++i) {
      CheckCancel();
      QByteArray fixed = SpanRead(46, 11013);
      if (!fixed.startsWith(QByteArray("PK\1\2", 4))) Fail(11015);
      const char* f = fixed.constData();
      TMZipData& d = list.Items(i);
      d.FileName = SpanRead(U16(f + 28), 11017);
      d.FileNameLen = U16(f + 28);
      d.DiskNo = U16(f + 34);
      d.RelOffLocal = U32(f + 42);
      d.SourceDisk = d.DiskNo;
      d.SourceOffset = d.RelOffLocal;
      d.ComprSize = U32(f + 20);
      total += 30 + qint64(U16(f + 28)) + U16(f + 30) + d.ComprSize + ((U16(f + 8) & 8) ? 16 : 0);
      // Extra field and comment are skipped, possibly into the next part.
      SpanSkip(qint64(U16(f + 30)) + U16(f + 32), 11008);
    }

    GetNewDisk(0);
    StartProgress(useXProgress, 10, count + 1, total);
    QByteArray marker = m_in.read(4);
    // The first part must start with the marker, with the entries right behind it.
    if (marker != kSpanMarker) Fail(11031);
    std::vector<char> buf(kBufferSize);
    auto copy = [&](qint64 size, int readId, int writeId) {
      while (size > 0) {
        qint64 n = qMin<qint64>(size, kBufferSize);
        SpanRead(buf.data(), n, readId);
        if (m_out.write(buf.data(), n) != n) Fail(writeId);
        ReportBytes(n);
        size -= n;
      }
    };
    for (int i = 0; i < count; ++i) {
      CheckCancel();
      // A part that ends exactly between entries is left before the position is taken, so the
      // header's disk and offset match what the writer recorded.
      if (m_in.atEnd() && m_diskNr < m_totalDisks) GetNewDisk(m_diskNr + 1);
      const uint16_t disk = uint16_t(m_diskNr);
      const qint64 offset = m_in.pos();
      QByteArray header = SpanRead(30, 11012);
      if (!header.startsWith(QByteArray("PK\3\4", 4))) Fail(11014);
      const char* h = header.constData();
      QByteArray name = SpanRead(U16(h + 26), 11016);
      // Matched by where the header lies: equal or case-different names do not cross.
      TMZipData& d = list.Items(list.IndexOfHeader(disk, offset));
      // Where the header lands in the joined file; the directory pass writes it into the entry's
      // central header.
      d.NewOffset = m_out.pos();
      m_engine.ReportMessage(0, ZipLoadStr(10105) + SetSlash(QString::fromUtf8(name), false));
      if (!useXProgress)
        m_engine.ReportProgress(
            NewFile, SetSlash(QString::fromUtf8(name), false),
            30 + qint64(name.size()) + U16(h + 28) + d.ComprSize + ((U16(h + 6) & 8) ? 16 : 0));
      if (m_out.write(header) != 30 || m_out.write(name) != name.size()) Fail(11028);
      ReportBytes(30 + name.size());
      // Extra field, data and, with flag bit 3, the 16-byte descriptor are copied through
      // SpanRead, which crosses parts.
      copy(U16(h + 28), 11018, 11028);
      copy(d.ComprSize, 11021, 11028);
      if (U16(h + 6) & 8) copy(16, 11020, 11028);
    }

    if (!useXProgress) m_engine.ReportProgress(NewFile, ZipLoadStr(11407), cdSize);
    toDirectory();
    const qint64 newCd = m_out.pos();
    for (int i = 0; i < count; ++i) {
      CheckCancel();
      QByteArray fixed = SpanRead(46, 11013);
      if (!fixed.startsWith(QByteArray("PK\1\2", 4))) Fail(11015);
      char* f = fixed.data();
      TMZipData& d = list.Items(list.IndexOfHeader(U16(f + 34), U32(f + 42)));
      if (d.NewOffset < 0) Fail(11026);
      Put32(f + 42, uint32_t(d.NewOffset));
      // Every entry now starts on disk 0 of the joined archive.
      Put16(f + 34, 0);
      if (m_out.write(fixed) != 46) Fail(11029);
      ReportBytes(46);
      copy(U16(f + 28), 11019, 11029);
      copy(U16(f + 30), 11019, 11029);
      copy(U16(f + 32), 11022, 11029);
    }
    // The last part's end record is reused, with its disk fields set to 0 and the new directory
    // offset.
    QByteArray end = eoc;
    char* e = end.data();
    Put16(e + 4, 0);
    Put16(e + 6, 0);
    Put16(e + 8, uint16_t(count));  // the joined archive is one disk: all its entries on it
    Put32(e + 12, uint32_t(cdSize));
    Put32(e + 16, uint32_t(newCd));
    if (m_out.write(end) != 22) Fail(11030);
    // The comment stands behind the record in the last part.
    GetNewDisk(m_totalDisks);
    QByteArray tail;
    // ReadPartEnd leaves m_in at the record, so the comment starts 22 bytes further on.
    if (!ReadPartEnd(m_in, tail)) Fail(11008);
    m_in.seek(m_in.pos() + 22);
    QByteArray comment = m_in.read(U16(eoc.constData() + 20));
    if (comment.size() != U16(eoc.constData() + 20)) Fail(11023);
    if (m_out.write(comment) != comment.size()) Fail(11023);
  } catch (...) {
    result = SpanFailure();
  }
  m_in.close();
  if (m_out.isOpen()) {
    m_out.setFileTime(m_date, QFileDevice::FileModificationTime);
    m_out.close();
  }
  EndProgress();
  // A failed join leaves no output file behind.
  if (result != 0) {
    if (!outPath.isEmpty()) QFile::remove(outPath);
    outFilePath.clear();
  } else {
    outFilePath = outPath;
  }
  m_engine.StopWaitCursor();
  return result;
}
