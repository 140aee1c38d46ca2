/*
 * Builds a self-extracting archive by writing, in order, a stub program, a header of options and
 * texts, an optional detached-archive name record, and then either the whole zip or only its
 * central directory into a temporary file that replaces the target. Zip offsets are shifted as the
 * archive is appended, and an icon in the stub can be overwritten in place. Headers can also be
 * read back from an existing file, in the current layout or an older marker-based one. An existing
 * executable can be split into its prefix and a bare zip and joined again later. Available stub
 * languages come from the Qt resources.
 */
#include "zip_sfx.h"

#include <fcntl.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "codepage.h"
#include "file_guard.h"
#include "file_lookup.h"
#include "zip_bytes.h"
#include "zip_messages.h"
#include "zip_utils.h"

namespace {

// Qt resource prefix where stub images, their sizes and their language tags are looked up.
const QString kResourceDir = QStringLiteral(":/sfx/");

using namespace ZipBytes;
// Four bytes from Put32, so the name record uses the same byte order as the header fields.
QByteArray Le32(uint32_t v) {
  QByteArray b(4, '\0');
  Put32(b.data(), v);
  return b;
}

// Both throw and never return, so callers need no value after a failed check.
[[noreturn]] void Fail(int id) { throw EZipArchiver::CreateResDisp(id, true); }
[[noreturn]] void FailText(const char* text) {
  throw EZipArchiver::CreateDisp(QString::fromLatin1(text), true);
}

// The stream errors of a file that cannot be made or opened, caught with the others.
[[noreturn]] void FailFile(const char* text, const QString& name) {
  throw EZipArchiver::CreateDisp(QString::fromLatin1(text).arg(SetSlash(name, false)), true);
}

// A short write counts as a failure; the temporary file is then discarded with its writer.
void WriteAll(QIODevice& target, const QByteArray& bytes, int id) {
  if (target.write(bytes) != bytes.size()) Fail(id);
}

// The header's single-byte texts are in the ANSI code page.
QByteArray HeaderText(const QString& text) { return FromUnicode(text, CodePage::Cp1250); }
// Inverse of HeaderText, used when reading headers back.
QString HeaderString(const QByteArray& bytes) { return ToUnicode(bytes, CodePage::Cp1250); }

QString ResourcePath(const QString& name) { return kResourceDir + name; }

// found separates a missing resource from an empty one.
QByteArray ReadResource(const QString& name, bool& found) {
  QFile f(ResourcePath(name));
  found = f.open(QIODevice::ReadOnly);
  return found ? f.readAll() : QByteArray();
}

// The platform's search order for a bare file name: the program's directory, the current
// directory, then PATH; any case.
QString SearchPath(const QString& name) {
  QStringList dirs{QCoreApplication::applicationDirPath(), QDir::currentPath()};
  // PATH is split on ':' and empty items are dropped.
  dirs += QString::fromLocal8Bit(qgetenv("PATH")).split(':', Qt::SkipEmptyParts);
  for (const QString& dir : dirs) {
    if (dir.isEmpty()) continue;
    QString found = FindExistingPath(dir + "/" + name);
    // The first existing regular file wins; matches longer than 261 characters are skipped.
    if (!found.isEmpty() && QFileInfo(found).isFile() && found.size() <= 261) return found;
  }
  return {};
}

// An empty path is rejected without touching the file system.
bool IsFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// Stub, header and archive part go into a temporary file beside the target; the target is
// replaced only when all of it was written.
class TargetWriter {
 public:
  explicit TargetWriter(const QString& target) : m_target(target) {
    // The temporary file lives in the target's directory, so the final rename stays in that
    // directory.
    m_file.setFileTemplate(QFileInfo(target).absolutePath() + "/.zarn_sfx_XXXXXX");
    if (!m_file.open()) FailFile("Cannot create file \"%1\"", target);
  }
  QFile& File() { return m_file; }
  // Closes the temporary file, erases any existing target (DeleteMode 1 allows undo, any other
  // value is final) and renames the temporary file into place. If the target survives or the
  // rename fails, it throws while auto-remove is still on, so the partial file is deleted.
  void Commit(uint8_t deleteMode) {
    m_file.flush();
    m_file.close();
    if (QFileInfo::exists(m_target))
      ZipEraseFile(SetSlash(m_target, false), deleteMode == 1 ? htdAllowUndo : htdFinal);
    if (QFileInfo::exists(m_target) || !m_file.rename(m_target))
      FailFile("Cannot create file \"%1\"", m_target);
    // Auto-remove is turned off only after a successful rename.
    m_file.setAutoRemove(false);
  }

 private:
  QString m_target;
  QTemporaryFile m_file;
};

// Maps a primary language number to a Qt language, for the native-name lookup.
struct LangName {
  uint16_t primary;
  QLocale::Language language;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

TCustomZipSFX::TCustomZipSFX(QObject* owner) : m_owner(owner) {
  // The default stub name uses whatever Language holds when the constructor runs.
  SFXPath = "ZASFX" + Language + ".BIN";
}

// A leading character 1 or 2 picks a message style and is removed; e.g. "\x01Done" gives
// MessageStyle 0x41 and SFXMessage "Done". Any other text clears the style.
void TCustomZipSFX::SetMessage(const QString& text) {
  QString t = text;
  MessageStyle = 0;
  if (t.startsWith(QChar(1))) {
    MessageStyle = 0x41;
    t.remove(0, 1);
  } else if (t.startsWith(QChar(2))) {
    MessageStyle = 0x24;
    t.remove(0, 1);
  }
  SFXMessage = t;
}

namespace {
struct OptBit {
  SFXOptsEnum member;
  uint16_t bit;
};
// One table serves both directions. SetOptions rebuilds Options from zero, so bits not listed
// here, such as the detached and old-header bits, are cleared by it.
const OptBit kOptBits[] = {{SFXAskCmdLine, 0x0001},
                           {SFXAskFiles, 0x0002},
                           {SFXHideOverWriteBox, 0x0004},
                           {SFXAutoRun, 0x0008},
                           {SFXNoSuccessMsg, 0x0010}};
}  // namespace

SFXOpts TCustomZipSFX::GetOptions() const {
  SFXOpts s;
  for (const OptBit& b : kOptBits)
    if (Options & b.bit) s << b.member;
  return s;
}

void TCustomZipSFX::SetOptions(const SFXOpts& options) {
  uint16_t w = 0;
  for (const OptBit& b : kOptBits)
    if (options.Contains(b.member)) w |= b.bit;
  Options = w;
}

OvrOpts TCustomZipSFX::GetOverWriteMode() const {
  // 0 means always, 1 never, any other code confirm.
  switch (OverwriteCode) {
    case 0:
      return OvrAlways;
    case 1:
      return OvrNever;
    default:
      return OvrConfirm;
  }
}

void TCustomZipSFX::SetOverWriteMode(int mode) {
  switch (mode) {
    case OvrAlways:
      OverwriteCode = 0;
      break;
    case OvrNever:
      OverwriteCode = 1;
      break;
    // Unknown modes become the confirm code 2.
    default:
      OverwriteCode = 2;
  }
}

// Reads the source (or makes an empty archive when automatic), loads the stub, builds the header
// and writes the parts in the order ReadHeader walks back through. Any failure throws before
// Commit, leaving an existing target untouched.
void TCustomZipSFX::BuildSFX(bool automatic) {
  const bool detached = Options & kSFXDetachedBit;
  QString source = SourceFile.isEmpty() ? QString() : ZipLocalPath(SourceFile);
  bool sourceExists = IsFile(source);
  // A missing source is accepted only for an automatic, non-detached build, which then writes an
  // empty archive.
  if (!sourceExists && !(automatic && !detached)) Fail(10102);
  QString target = ZipLocalPath(TargetFile);
  // Building over its own source would delete the archive before reading it.
  if (!automatic && sourceExists && QFileInfo(source) == QFileInfo(target)) Fail(10180);

  TSFXBinStream stub(SFXPath, Language);
  // SFXPath now names the stub file actually used, or is empty when the stub came from a resource.
  SFXPath = stub.FileName.isEmpty() ? QString() : SetSlash(stub.FileName, false);

  TSFXHeaderStream header(*this);
  std::unique_ptr<TZipArchiveStream> archive =
      automatic ? TZipArchiveStream::CreateEmpty() : TZipArchiveStream::Create(source);

  TargetWriter out(target);
  QFile& file = out.File();
  WriteAll(file, stub.Data, 10184);
  WriteAll(file, header.Data, 10140);
  // The name record sits directly before the archive, where ReadHeader looks for it first.
  if (detached) WriteAll(file, SFXArchiveNameRecord(SourceFile), 10140);
  // A detached build stores only the central directory; otherwise the whole archive is copied and
  // its offsets are moved.
  if (detached)
    archive->CopyDirectoryTo(file);
  else
    archive->CopyArchiveTo(file);
  // The icon is patched after everything is written, at file offsets inside the stub.
  if (!SFXIcon.isEmpty()) ReplaceIcon(file, SFXIcon);
  // The source file is closed before the target is replaced.
  archive.reset();
  out.Commit(DeleteMode);
}

// ---------------------------------------------------------------------------------------------

TSFXBinStream::TSFXBinStream(const QString& path, const QString& language) {
  bool hasBin = false, hasSize = false;
  // The resource pair wins when the size resource holds a count between 1 and the image length;
  // e.g. a size of 40000 with a 40960-byte image keeps the first 40000 bytes.
  QByteArray bin = ReadResource("ZASFX" + language + "_BIN", hasBin);
  QByteArray size = ReadResource("ZASFX" + language + "_BIN_SIZE", hasSize);
  if (hasBin && hasSize && size.size() >= 4) {
    uint32_t n = U32(size.constData());
    if (n > 0 && qint64(n) <= bin.size()) {
      Data = bin.left(n);
      return;
    }
  }
  const QString fileName = "ZASFX" + language + ".BIN";
  QString p = path;
  // An empty path or one ending in a separator is treated as a directory and gets the default file
  // name.
  if (p.isEmpty() || p.endsWith('\\') || p.endsWith('/')) p += fileName;
  QString local = FindExistingPath(ZipLocalPath(p));
  // Falls back to searching for the language's stub, then for the "us" stub; FileName is set only
  // on this file path.
  if (!IsFile(local)) local = SearchPath(fileName);
  if (!IsFile(local)) local = SearchPath(QStringLiteral("ZASFXus.BIN"));
  if (!IsFile(local)) Fail(10802);
  QFile f(local);
  if (!f.open(QIODevice::ReadOnly)) Fail(10802);
  Data = f.readAll();
  FileName = local;
}

// ---------------------------------------------------------------------------------------------

TSFXHeaderStream::TSFXHeaderStream(TCustomZipSFX& owner, QIODevice* source)
    : m_owner(owner), m_source(source) {
  // With a source device nothing is built; ReadHeader or ReadOldHeader fill the owner instead.
  if (source) return;
  const struct {
    const QString& text;
    int id;
  } checks[] = {{owner.SFXMessage, 10805},
                {owner.SFXDefaultDir, 10806},
                {owner.SFXCaption, 10807},
                {owner.SFXCommandLine, 10808},
                {owner.FallbackPath, 10809}};
  // Each length is stored in one byte, so a text over 255 characters is rejected with its own
  // message.
  for (const auto& c : checks)
    if (c.text.size() > 255) Fail(c.id);
  // This order is the layout on disk, and ReadHeader assigns the texts back in the same order.
  QByteArray texts[] = {HeaderText(owner.SFXCaption), HeaderText(owner.SFXDefaultDir),
                        HeaderText(owner.SFXCommandLine), HeaderText(owner.FallbackPath),
                        HeaderText(owner.SFXMessage)};
  // 18 fixed bytes plus the texts, rounded up to a multiple of 4, then an 8-byte trailer. E.g.
  // texts of 5 and 3 bytes give 26, rounded to 28, so Data is 36 bytes with the trailer at 28.
  int s = 18;
  for (const QByteArray& t : texts) s += int(t.size());
  s = (s + 3) / 4 * 4;
  Data = QByteArray(s + 8, '\0');
  char* d = Data.data();
  // Layout: signature at 0, size at 4, options at 6, overwrite code at 8, five lengths at 9 to 13,
  // style at 14, texts from 18; padding stays zero.
  std::memcpy(d, "DZ\0\1", 4);
  Put16(d + 4, uint16_t(s));
  Put16(d + 6, owner.Options);
  d[8] = char(owner.OverwriteCode);
  for (int i = 0; i < 5; ++i) d[9 + i] = char(texts[i].size());
  Put32(d + 14, owner.MessageStyle);
  int at = 18;
  for (const QByteArray& t : texts) {
    std::memcpy(d + at, t.constData(), t.size());
    at += int(t.size());
  }
  // The trailer repeats the size, so a reader at the archive start can step back to the header's
  // start.
  std::memcpy(d + s, "DZ\n\1", 4);
  Put32(d + s + 4, uint32_t(s));
}

// Expects the source positioned at the archive's start and returns there whether or not a header
// is found.
bool TSFXHeaderStream::ReadHeader() {
  QIODevice& src = *m_source;
  const qint64 start = src.pos();
  auto readAt = [&src](qint64 pos, qint64 n, QByteArray& out) {
    if (pos < 0 || !src.seek(pos)) return false;
    out = src.read(n);
    return out.size() == n;
  };
  qint64 pos = start;
  QByteArray b;
  // An optional name record ends at the archive; its last 12 bytes give base and extension
  // lengths, and the whole record is their sum plus 24. E.g. "DATA.ZIP": 4 + 3 + 24 = 31 bytes.
  if (readAt(pos - 12, 12, b) && b.startsWith(QByteArray("DZ\x14\x02", 4))) {
    qint64 back = qint64(U32(b.constData() + 4)) + U32(b.constData() + 8) + 24;
    // A record claiming more bytes than precede it means no valid header.
    if (back > pos) {
      src.seek(start);
      return false;
    }
    pos -= back;
  }
  QByteArray trailer, head;
  // The trailer's size locates the header start at pos - 8 - s, where its signature must be.
  bool ok = readAt(pos - 8, 8, trailer) && trailer.startsWith(QByteArray("DZ\n\1", 4));
  qint64 s = ok ? U32(trailer.constData() + 4) : 0;
  ok = ok && s >= 18 && readAt(pos - 8 - s, 18, head) && head.startsWith(QByteArray("DZ\0\1", 4));
  if (!ok) {
    src.seek(start);
    return false;
  }
  const char* h = head.constData();
  m_owner.OverwriteCode = uint8_t(h[8]);
  m_owner.Options = U16(h + 6);
  m_owner.MessageStyle = U32(h + 14);
  // The texts must lie inside the header.
  int total = 0;
  for (int i = 0; i < 5; ++i) total += uint8_t(h[9 + i]);
  if (18 + total > s) Fail(10903);
  QString* texts[] = {&m_owner.SFXCaption, &m_owner.SFXDefaultDir, &m_owner.SFXCommandLine,
                      &m_owner.FallbackPath, &m_owner.SFXMessage};
  // After the 18 fixed bytes the read position is already at the texts. They are collected
  // locally, so a failed read leaves the owner's texts unchanged.
  QString values[5];
  for (int i = 0; i < 5; ++i) {
    int len = uint8_t(h[9 + i]);
    QByteArray t = src.read(len);
    if (t.size() != len) Fail(10903);
    values[i] = HeaderString(t);
  }
  for (int i = 0; i < 5; ++i) *texts[i] = values[i];
  src.seek(start);
  return true;
}

// Scans up to 1032 bytes before the current position for the first "MPU" or "MPV" marker and
// decodes the flag byte and texts after it; returns false when no marker is present.
bool TSFXHeaderStream::ReadOldHeader() {
  QIODevice& src = *m_source;
  const qint64 start = src.pos();
  qint64 n = qMin<qint64>(1032, start);
  if (!src.seek(start - n)) Fail(11036);
  QByteArray b = src.read(n);
  if (b.size() != n) Fail(11036);
  src.seek(start);
  // Fewer than 3 bytes cannot hold a marker; the position is already restored.
  if (n < 3) return false;
  qint64 i = 0;
  for (; i <= n - 3; ++i)
    if (b[i] == 'M' && b[i + 1] == 'P' && (b[i + 2] == 'U' || b[i + 2] == 'V')) break;
  if (i > n - 3) return false;
  bool mpv = b[i + 2] == 'V';
  // Texts cut at the end of what was read stay as far as they go.
  auto byteAt = [&b](qint64 k) { return k < b.size() ? uint8_t(b[k]) : uint8_t(0); };
  auto textAt = [&b](qint64 k, int len) {
    return k < b.size() ? HeaderString(b.mid(k, len)) : QString();
  };
  // Flag bits map onto the current option bits; kSFXOldHeaderBit marks the result as read from
  // this layout. When both overwrite bits are set, never wins because it is tested last.
  uint8_t flag = byteAt(i + 3);
  uint16_t options = kSFXOldHeaderBit;
  uint8_t overwrite = 2;
  if (flag & 0x01) options |= 0x0001;
  if (flag & 0x02) options |= 0x0002;
  if (flag & 0x04) options |= 0x0004;
  if (flag & 0x08) overwrite = 0;
  if (flag & 0x10) overwrite = 1;
  if (flag & 0x40) options |= 0x0008;
  if (mpv && (flag & 0x80)) options |= 0x0010;
  m_owner.Options = options;
  m_owner.OverwriteCode = overwrite;
  m_owner.FallbackPath.clear();
  // MPU stores three lengths first and the texts after them. MPV skips four bytes and stores each
  // text after its own length byte, with the fourth passed through SetMessage so a leading style
  // character still applies.
  if (!mpv) {
    int l1 = byteAt(i + 4), l2 = byteAt(i + 5), l3 = byteAt(i + 6);
    m_owner.SFXCaption = textAt(i + 7, l1);
    m_owner.SFXDefaultDir = textAt(i + 7 + l1, l2);
    m_owner.SFXCommandLine = textAt(i + 7 + l1 + l2, l3);
    m_owner.SFXMessage.clear();
  } else {
    qint64 k = i + 8;
    QString values[4];
    for (QString& v : values) {
      int len = byteAt(k);
      v = textAt(k + 1, len);
      k += 1 + len;
    }
    m_owner.SFXCaption = values[0];
    m_owner.SFXDefaultDir = values[1];
    m_owner.SFXCommandLine = values[2];
    m_owner.SetMessage(values[3]);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TZipArchiveStream> TZipArchiveStream::Create(const QString& fileName) {
  std::unique_ptr<TZipArchiveStream> s(new TZipArchiveStream);
  s->m_fileName = fileName;
  auto f = std::make_unique<QFile>(fileName);
  // An unopenable file throws instead of returning an empty stream.
  if (!f->open(QIODevice::ReadOnly)) FailFile("Cannot open file \"%1\"", fileName);
  s->m_file = std::move(f);
  return s;
}

// A stream without a file stands for an empty archive: only the end-record signature is set here.
std::unique_ptr<TZipArchiveStream> TZipArchiveStream::CreateEmpty() {
  std::unique_ptr<TZipArchiveStream> s(new TZipArchiveStream);
  std::memcpy(s->m_eoc.data(), "PK\5\6", 4);
  return s;
}

TZipArchiveStream::~TZipArchiveStream() = default;

qint64 TZipArchiveStream::Read(char* buffer, qint64 count) {
  if (m_file) return m_file->read(buffer, count);
  // Serves bytes from the 22-byte record; e.g. at position 20 a request for 10 returns 2.
  qint64 n = qBound<qint64>(qint64(0), qMin<qint64>(count, 22 - m_position), qint64(22));
  std::memcpy(buffer, m_eoc.data() + m_position, n);
  m_position += n;
  return n;
}

qint64 TZipArchiveStream::Seek(qint64 offset, int origin) {
  if (m_file) {
    // Origin 0 is the start, 1 the current position, 2 the end; without a file the position is
    // clamped to 0..22.
    qint64 base = origin == 1 ? m_file->pos() : origin == 2 ? m_file->size() : 0;
    m_file->seek(base + offset);
    return m_file->pos();
  }
  qint64 base = origin == 1 ? m_position : origin == 2 ? 22 : 0;
  m_position = qBound<qint64>(qint64(0), base + offset, qint64(22));
  return m_position;
}

// Needs a real QFile. Loads the validated end record into m_eoc and returns where it starts.
qint64 TZipArchiveStream::LocateEnd() {
  auto* file = qobject_cast<QFile*>(m_file.get());
  ZipDirectory dir;
  // The validated end record, not the first signature that happens to fit.
  if (!file || ReadZipEndRecord(*file, dir) != 0) Fail(11011);
  if (!file->seek(dir.EocPosition)) Fail(11011);
  if (file->read(m_eoc.data(), 22) != 22 || std::memcmp(m_eoc.data(), "PK\5\6", 4) != 0)
    Fail(11011);
  return dir.EocPosition;
}

void TZipArchiveStream::CopyEmpty(QIODevice& target) {
  // With no entries the directory starts where the end record goes, so its offset field is the
  // target's current size.
  Put32(m_eoc.data() + 16, uint32_t(target.size()));
  target.seek(target.size());
  if (target.write(m_eoc.data(), 22) != 22) Fail(11030);
}

namespace {

// A read returning nothing before count is reached fails instead of looping.
void CopyBytes(QIODevice& from, QIODevice& to, qint64 count, int readId, int writeId) {
  std::vector<char> buf(1 << 16);
  while (count > 0) {
    qint64 n = from.read(buf.data(), qMin<qint64>(count, qint64(buf.size())));
    if (n <= 0) Fail(readId);
    if (to.write(buf.data(), n) != n) Fail(writeId);
    count -= n;
  }
}

QByteArray ReadBytes(QIODevice& from, qint64 count, int id) {
  QByteArray b = from.read(count);
  if (b.size() != count) Fail(id);
  return b;
}

}  // namespace

// Appends everything from the source's current position to its end, rewriting local-header offsets
// so the archive stays valid at its new place. Entries on other disks keep their offsets.
void TZipArchiveStream::CopyArchiveTo(QIODevice& target) {
  if (!m_file) return CopyEmpty(target);
  const qint64 d0 = target.size();
  target.seek(d0);
  const qint64 p0 = m_file->pos();
  const qint64 q = LocateEnd();
  const uint16_t thisDisk = U16(m_eoc.data() + 4);
  const uint16_t entries = U16(m_eoc.data() + 8);
  const qint64 cdSize = U32(m_eoc.data() + 12), cdOffset = U32(m_eoc.data() + 16);
  // Bytes in front of the archive that its offsets ignore; e.g. end record at 1000, directory at
  // 700 of size 200 gives 100.
  const qint64 shift = q - (cdOffset + cdSize);
  if (shift < 0) Fail(11011);
  m_file->seek(p0);
  if (cdOffset + shift - p0 > 0) CopyBytes(*m_file, target, cdOffset + shift - p0, 10184, 10184);
  m_file->seek(cdOffset + shift);
  // New offset = old + d0 + shift - p0. With p0 equal to shift the file data lands at d0, so an
  // entry at 0 moves to d0.
  const qint64 delta = d0 + shift - p0;
  for (int i = 0; i < entries; ++i) {
    QByteArray fixed = m_file->read(46);
    if (fixed.size() != 46 || !fixed.startsWith(QByteArray("PK\1\2", 4))) Fail(11013);
    char* f = fixed.data();
    if (U16(f + 34) == thisDisk) {
      qint64 off = qint64(U32(f + 42)) + delta;
      if (off < 0 || off > 0xFFFFFFFFLL) Fail(11013);
      Put32(f + 42, uint32_t(off));
    }
    // Name, extra and comment follow the 46 fixed bytes and are copied unchanged.
    qint64 rest = qint64(U16(f + 28)) + U16(f + 30) + U16(f + 32);
    QByteArray tail = ReadBytes(*m_file, rest, 11019);
    if (target.write(fixed) != 46 || target.write(tail) != rest) Fail(11029);
  }
  // The end record is taken from directly after the directory, not from m_eoc.
  QByteArray eoc = m_file->read(22);
  if (eoc.size() != 22 || !eoc.startsWith(QByteArray("PK\5\6", 4))) Fail(11011);
  qint64 newOffset = qint64(U32(eoc.constData() + 16)) + delta;
  if (newOffset < 0 || newOffset > 0xFFFFFFFFLL) Fail(11011);
  Put32(eoc.data() + 16, uint32_t(newOffset));
  if (target.write(eoc) != 22) Fail(11030);
  QByteArray comment = ReadBytes(*m_file, U16(eoc.constData() + 20), 11023);
  if (target.write(comment) != comment.size()) Fail(11044);
}

// Writes only the central directory, with extras and comments removed, and an end record; no file
// data is copied.
void TZipArchiveStream::CopyDirectoryTo(QIODevice& target) {
  if (!m_file) return CopyEmpty(target);
  target.seek(target.size());
  const qint64 p0 = m_file->pos();
  const qint64 q = LocateEnd();
  const uint16_t entries = U16(m_eoc.data() + 8);
  const qint64 cdSize = U32(m_eoc.data() + 12), cdOffset = U32(m_eoc.data() + 16);
  const qint64 shift = q - (cdOffset + cdSize);
  if (shift < 0) Fail(11011);
  m_file->seek(p0 + shift + cdOffset);
  qint64 removed = 0;
  for (int i = 0; i < entries; ++i) {
    QByteArray fixed = m_file->read(46);
    if (fixed.size() != 46 || !fixed.startsWith(QByteArray("PK\1\2", 4))) Fail(11013);
    char* f = fixed.data();
    qint64 extra = U16(f + 30), comment = U16(f + 32);
    // The stripped bytes are subtracted from the directory size and offset fields of the end
    // record.
    removed += extra + comment;
    Put16(f + 30, 0);
    Put16(f + 32, 0);
    QByteArray name = ReadBytes(*m_file, U16(f + 28), 11019);
    ReadBytes(*m_file, extra + comment, 11019);
    if (target.write(fixed) != 46 || target.write(name) != name.size()) Fail(11029);
  }
  QByteArray eoc = m_file->read(22);
  if (eoc.size() != 22 || !eoc.startsWith(QByteArray("PK\5\6", 4))) Fail(11011);
  ReadBytes(*m_file, U16(eoc.constData() + 20), 11023);
  char* e = eoc.data();
  // The disk field is set to 0xFFFF and the archive comment is dropped.
  Put16(e + 4, 0xFFFF);
  Put32(e + 12, uint32_t(U32(e + 12) - removed));
  Put32(e + 16, uint32_t(U32(e + 16) - removed));
  Put16(e + 20, 0);
  if (target.write(eoc) != 22) Fail(11030);
}

// ---------------------------------------------------------------------------------------------

TSFXArchiveSplit::TSFXArchiveSplit(const QString& exe, const QString& bareName)
    : m_exe(exe), m_bare(bareName) {
  // If the file cannot be read as a zip, or nothing precedes the archive, the object stays as
  // constructed and writes nothing.
  QFile file(exe);
  ZipDirectory dir;
  if (!file.open(QIODevice::ReadOnly) || ReadZipEndRecord(file, dir) != 0 ||
      ReadZipCentralDirectory(file, dir) != 0)
    return;
  // The archive starts at the lowest local header on this disk plus the shift; everything before
  // it is the prefix.
  qint64 shift = dir.EocPosition - (qint64(dir.Eoc.CentralOffset) + dir.Eoc.CentralSize);
  qint64 first = dir.Eoc.CentralOffset;
  for (const ZipCentralEntry& e : dir.Entries)
    if (e.StartOnDisk == dir.Eoc.ThisDiskNo) first = qMin<qint64>(first, e.RelOffLocalHdr);
  qint64 start = shift + first;
  if (shift < 0 || start <= 0 || !file.seek(0)) return;
  QByteArray prefix = file.read(start);
  if (prefix.size() != start) return;
  // A bare file name is needed only once there is a prefix to split off.
  if (m_bare.isEmpty()) Fail(10185);
  QFile bare;
  if (OpenForWriting(bare, m_bare, O_CREAT | O_TRUNC) != 0) Fail(10185);
  std::unique_ptr<TZipArchiveStream> part = TZipArchiveStream::Create(exe);
  part->Seek(start, 0);
  // Copies the archive part from start, so its offsets are reduced to count from the bare file's
  // beginning.
  part->CopyArchiveTo(bare);
  m_prefix = prefix;
}

TSFXArchiveSplit::~TSFXArchiveSplit() {
  // The bare file is removed on destruction whether or not Join ran.
  if (!m_bare.isEmpty()) QFile::remove(m_bare);
}

// Writes the saved prefix and then the bare archive, moved back behind it, into a temporary file
// that takes the executable's permissions and is renamed over it.
void TSFXArchiveSplit::Join() {
  if (Empty()) return;
  QTemporaryFile out(QFileInfo(m_exe).absolutePath() + "/.zarn_sfx_XXXXXX");
  if (!out.open()) FailFile("Cannot create file \"%1\"", m_exe);
  WriteAll(out, m_prefix, 10140);
  TZipArchiveStream::Create(m_bare)->CopyArchiveTo(out);
  if (!out.flush()) Fail(10184);
  out.setPermissions(QFileInfo(m_exe).permissions());
  if (RenameOver(out.fileName(), m_exe) != 0) FailFile("Cannot create file \"%1\"", m_exe);
  out.setAutoRemove(false);
}

// ---------------------------------------------------------------------------------------------

QByteArray SFXArchiveNameRecord(const QString& sourceFile) {
  // Uses only the file-name part, encoded as in the header, with ASCII letters upper-cased and
  // split at the last dot.
  QString name = SetSlash(sourceFile, true);
  name = name.mid(name.lastIndexOf('/') + 1);
  QByteArray n = HeaderText(name);
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  qsizetype dot = n.lastIndexOf('.');
  QByteArray base = dot < 0 ? n : n.left(dot), ext = dot < 0 ? QByteArray() : n.mid(dot + 1);
  // Start marker, base and extension lengths, the two texts, then an end marker with the lengths
  // repeated. E.g. "backup.zip" gives 12 + 6 + 3 + 12 = 33 bytes.
  QByteArray r("DZ\x14\x01", 4);
  r += Le32(uint32_t(base.size())) + Le32(uint32_t(ext.size())) + base + ext;
  r += QByteArray("DZ\x14\x02", 4) + Le32(uint32_t(base.size())) + Le32(uint32_t(ext.size()));
  return r;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Reads the whole record out at pos of the image; false when any of it lies outside it.
template <size_t N>
bool ReadImage(QIODevice& exe, qint64 pos, std::array<char, N>& out) {
  const qint64 n = qint64(N);
  return pos >= 0 && pos + n <= exe.size() && exe.seek(pos) && exe.read(out.data(), n) == n;
}

}  // namespace

// Finds the PE32 resource section, walks to the first icon data entry and overwrites its bytes in
// place with an image of the same size from the icon file; the executable does not change size.
void ReplaceIcon(QIODevice& exe, const QByteArray& ico) {
  std::array<char, 64> dos;
  std::array<char, 248> nt;
  if (!ReadImage(exe, 0, dos) || std::memcmp(dos.data(), "MZ", 2) != 0) Fail(10902);
  // The PE header offset is read from offset 60 of the DOS header.
  qint64 lfanew = U32(dos.data() + 60);
  if (!ReadImage(exe, lfanew, nt) || std::memcmp(nt.data(), "PE\0\0", 4) != 0) Fail(10902);
  const char* opt = nt.data() + 24;
  if (U16(opt) != 0x10B) Fail(10902);  // PE32 only
  const uint16_t sections = U16(nt.data() + 6);
  const uint16_t optSize = U16(nt.data() + 20);
  // Resource directory entry: index 2 of the data directories, which start 96 bytes into the
  // optional header.
  const uint32_t resAddr = U32(opt + 96 + 2 * 8), resSize = U32(opt + 96 + 2 * 8 + 4);
  if (resAddr == 0 || resSize == 0) FailText("No resources found in executable.");
  qint64 secPos = lfanew + 24 + optSize;
  qint64 rawOffset = -1, rawSize = 0, virtualAddr = 0;
  for (int i = 0; i < sections; ++i) {
    std::array<char, 40> sec;
    if (!ReadImage(exe, secPos + 40 * i, sec)) FailText("Error while reading executable sections.");
    // Only a section whose virtual address equals the resource address exactly is accepted.
    if (U32(sec.data() + 12) == resAddr) {
      virtualAddr = resAddr;
      rawSize = U32(sec.data() + 16);
      rawOffset = U32(sec.data() + 20);
      break;
    }
  }
  if (rawOffset < 0) FailText("No resources found in executable.");
  if (rawOffset + rawSize > exe.size()) FailText("Error while browsing resources.");

  // The resource tree: icons (type 3), identifier 1, its first language. Every offset stays
  // inside the section, and no more than three levels are walked, so a looping tree ends.
  auto readRes = [&](qint64 off, auto& out) {
    if (off < 0 || off + qint64(out.size()) > rawSize || !ReadImage(exe, rawOffset + off, out))
      FailText("Error while browsing resources.");
  };
  std::array<char, 16> dataEntry;
  std::function<bool(qint64, int)> walk = [&](qint64 dirOff, int level) -> bool {
    std::array<char, 16> head;
    readRes(dirOff, head);
    // Named entries plus identified entries.
    int count = U16(head.data() + 12) + U16(head.data() + 14);
    for (int i = 0; i < count; ++i) {
      std::array<char, 8> entry;
      readRes(dirOff + 16 + 8 * i, entry);
      uint32_t id = U32(entry.data()), off = U32(entry.data() + 4);
      if (off & 0x80000000u) {
        // Level 0 accepts only type 3, level 1 only identifier 1, deeper levels any entry.
        bool descend = (level == 0 && id == 3) || (level == 1 && (id & 0xFFFF) == 1) || level >= 2;
        if (descend && level < 2 && walk(off & 0x7FFFFFFFu, level + 1)) return true;
      } else {
        // The first leaf reached is taken as the icon data entry.
        readRes(off, dataEntry);
        return true;
      }
    }
    return false;
  };
  if (!walk(0, 0)) FailText("No icon resources found in executable.");

  const uint32_t dataAddr = U32(dataEntry.data()), dataSize = U32(dataEntry.data() + 4);
  // Turns the data entry's virtual address into a file offset within the section.
  const qint64 filePos = rawOffset - virtualAddr + dataAddr;
  // Icon file header: reserved 0, type 1, at least one image.
  if (ico.size() < 6 || U16(ico.constData()) != 0 || U16(ico.constData() + 2) != 1 ||
      U16(ico.constData() + 4) < 1)
    FailText("No icon found.");
  const int count = U16(ico.constData() + 4);
  for (int i = 0; i < count; ++i) {
    qint64 e = 6 + 16 * i;
    if (e + 16 > ico.size()) break;
    const char* d = ico.constData() + e;
    uint32_t bytes = U32(d + 8), offset = U32(d + 12);
    // Only an image of exactly the resource's size can replace it; entries whose reserved byte is
    // not zero are skipped.
    if (bytes != dataSize || d[3] != 0) continue;
    // The image must lie inside the resource section and the icon file.
    if (filePos < rawOffset || filePos + dataSize > rawOffset + rawSize ||
        qint64(offset) + bytes > ico.size())
      FailText("Cannot copy icon.");
    if (!exe.seek(filePos) || exe.write(ico.constData() + offset, bytes) != bytes)
      FailText("Cannot copy icon.");
    return;
  }
  FailText("No matching icon found.");
}

// ---------------------------------------------------------------------------------------------

QString SFXLanguageName(uint16_t langId) {
  // Matched on the low 10 bits; e.g. 0x0407 gives 0x07, German, and its native name. Unknown ids
  // give an empty string.
  static const LangName kNames[] = {
      {0x05, QLocale::Czech},     {0x06, QLocale::Danish},     {0x07, QLocale::German},
      {0x08, QLocale::Greek},     {0x09, QLocale::English},    {0x0A, QLocale::Spanish},
      {0x0B, QLocale::Finnish},   {0x0C, QLocale::French},     {0x0E, QLocale::Hungarian},
      {0x10, QLocale::Italian},   {0x13, QLocale::Dutch},      {0x14, QLocale::NorwegianBokmal},
      {0x15, QLocale::Polish},    {0x16, QLocale::Portuguese}, {0x18, QLocale::Romanian},
      {0x19, QLocale::Russian},   {0x1A, QLocale::Croatian},   {0x1B, QLocale::Slovak},
      {0x1D, QLocale::Swedish},   {0x1F, QLocale::Turkish},    {0x22, QLocale::Ukrainian},
      {0x24, QLocale::Slovenian}, {0x04, QLocale::Chinese},    {0x11, QLocale::Japanese}};
  for (const LangName& n : kNames)
    if (n.primary == (langId & 0x3FF)) return QLocale(n.language).nativeLanguageName();
  return {};
}

QStringList& SFXLanguageList() {
  // Built once from resource names of the form ZASFX<code>_BIN_LANG, upper-cased; each entry is
  // "native=code", or "code=code" when the language is unknown. Duplicate entries are skipped, and
  // callers receive the shared list.
  static QStringList list = [] {
    QStringList l;
    const QStringList names = QDir(kResourceDir).entryList(QDir::Files);
    for (const QString& raw : names) {
      QString name = raw.toUpper();
      qsizetype at = name.indexOf(QStringLiteral("_BIN_LANG"));
      if (!name.startsWith(QStringLiteral("ZASFX")) || at < 5) continue;
      QString code = name.mid(5, at - 5);
      bool found = false;
      QByteArray lang = ReadResource(raw, found);
      QString native = lang.size() >= 2 ? SFXLanguageName(U16(lang.constData())) : QString();
      QString entry = (native.isEmpty() ? code : native) + "=" + code;
      if (!l.contains(entry)) l << entry;
    }
    return l;
  }();
  return list;
}
