/*
 * Splits a file into parts of a set size and joins them back. Split writes a header first: the
 * signature, a zero byte, then the part count in two bytes, low byte first. The first part holds
 * m_reduceFirstSizeBy fewer bytes, and later parts are named by NextPartName. Before each part,
 * OnNeedDisk may ask for another disk or cancel, and OnError decides whether a failed part is
 * written again. When a description file is set, parts are written under StagedName and put in
 * place in groups by CommitStaged, with the description. Join reads the count from the first
 * part's header and appends every part to the output in turn.
 */
#include "file_splitter.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "floppy_drive.h"
#include "ui_services.h"

namespace {

constexpr char kSignature[] = "TFileSplitter by Tavor Quelin";

// name with its extension (after the last "." of the last component) replaced by extension.
QString ChangeExtension(const QString& name, const QString& extension) {
  // The dot must fall in the last component: "a.b/c" with ".SPL" gives "a.b/c.SPL", and
  // "C:\data\x.zip" gives "C:\data\x.SPL".
  const qsizetype separator = qMax(name.lastIndexOf('/'), name.lastIndexOf('\\'));
  const qsizetype dot = name.lastIndexOf('.');
  if (dot > separator) return name.left(dot) + extension;
  return name + extension;
}

// Two names are the same file when they resolve to the same absolute path, so "x.SPL" and
// "./x.SPL" match.
QString SameFileKey(const QString& path) { return QFileInfo(LocalPath(path)).absoluteFilePath(); }

void Box(const QString& text, const QString& caption) {
  Ui().MessageBox(text, caption, MsgType::Information, mbOK, mbOK);
}

}  // namespace

void TFileSplitter::SetFileName(const QString& name) {
  if (name == m_fileName) return;
  m_fileName = name;
  // The split name follows the file name until SetSplitFileName has been called once.
  if (!m_splitNameSet) m_splitFileName = ChangeExtension(name, QStringLiteral(".SPL"));
}

void TFileSplitter::SetSplitFileName(const QString& name) {
  if (name == m_splitFileName) return;
  m_splitFileName = name;
  m_splitNameSet = true;
}

void TFileSplitter::SetReduceFirstSizeBy(qint64 value) {
  // Ignored unless the first part keeps at least one data byte after the header.
  if (m_size - kHeaderSize - value > 0) m_reduceFirstSizeBy = value;
}

qint64 TFileSplitter::PartCount(qint64 n) const {
  if (m_size <= 0) return 0;
  // A ceiling division. With size 1000, no reduction and a header of H bytes between 1 and 1000,
  // 2000 bytes need 3 parts.
  return (n + kHeaderSize + m_reduceFirstSizeBy + m_size - 1) / m_size;
}

qint64 TFileSplitter::PartBytes(int disk) const {
  const qint64 first = m_size - m_reduceFirstSizeBy;
  if (disk <= 1) return qMin(first, m_total + kHeaderSize);
  // start is the input offset where part disk begins. With size 1000, no reduction, header H and
  // 2500 bytes, part 2 takes 1000 bytes and part 3 takes 500 + H.
  const qint64 start = first - kHeaderSize + qint64(disk - 2) * m_size;
  return qBound<qint64>(0, m_total - start, m_size);
}

QString TFileSplitter::NextPartName(const QString& name, int number) {
  // Example: "A:\X.SPL" with 1 gives "A:\X.001", and that name with 2 gives "A:\X.002".
  return ChangeExtension(name, QStringLiteral(".%1").arg(number, 3, 10, QChar('0')));
}

bool TFileSplitter::IsSplitSet(const QString& path) {
  QFile file(ExistingLocalPath(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = file.read(kHeaderSize);
  // The first 30 bytes compared are the signature and its zero byte.
  return header.size() == kHeaderSize && header.startsWith(QByteArray(kSignature, 30));
}

// Returns true when the set is written or the user cancelled (m_cancelled tells which), and false
// on refusal or failure.
bool TFileSplitter::Split() {
  m_cancelled = false;
  m_error = 0;
  const QString input = LocalPath(m_fileName);
  if (input.isEmpty() || !QFileInfo(input).isFile()) {
    Box(QStringLiteral("Input fájl '") + m_fileName + QStringLiteral("' nem található."),
        QStringLiteral("FileSplitter Hibaüzenet"));
    return false;
  }
  if (m_splitFileName.isEmpty()) m_splitFileName = ChangeExtension(m_fileName, ".SPL");
  // Refused: a set that would overwrite its own input, a first part with no room for data, more
  // parts than the header can count, a drive letter with no disk behind it.
  if (SameFileKey(m_splitFileName) == SameFileKey(m_fileName)) return false;
  if (m_size - kHeaderSize - m_reduceFirstSizeBy <= 0 || m_bufferSize <= 0) return false;
  if (auto drive = FloppyDriveOf(m_splitFileName); drive && !drive->Mapped()) return false;
  QFile in(input);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const qint64 total = in.size();
  m_total = total;
  const qint64 parts = PartCount(total);
  if (parts > kMaxParts) return false;

  QByteArray header(kSignature, 29);
  header.append('\0');
  // Join reads the count back from bytes 30 and 31.
  header.append(char(parts & 0xFF));
  header.append(char((parts >> 8) & 0xFF));

  // The buffer is never larger than a part.
  std::vector<char> buffer(size_t(qMin<qint64>(m_bufferSize, m_size)));
  bool cont = true;
  QString name = m_splitFileName;
  qint64 offset = 0;
  const bool staged = !m_descriptionFile.isEmpty();
  // Parts staged on this disk and not yet in place; the description goes with the first ones.
  QStringList group;
  bool descriptionStaged = staged;
  const auto discard = [&] {
    for (const QString& part : group) RemoveFile(StagedName(part));
    if (descriptionStaged) RemoveFile(StagedName(m_descriptionFile));
    group.clear();
  };
  // True while every staged file of the group still exists, which shows the disk is still in the
  // drive.
  const auto present = [&] {
    for (const QString& part : group)
      if (ExistingLocalPath(StagedName(part)).isEmpty()) return false;
    return !descriptionStaged || !ExistingLocalPath(StagedName(m_descriptionFile)).isEmpty();
  };
  // Puts the staged parts in place; refused (a link where one goes), they are removed, unless
  // some went in place already.
  const auto commit = [&] {
    m_error = CommitStaged(descriptionStaged ? m_descriptionFile : QString(), group);
    if (m_error != 0) {
      if (present()) discard();
      return false;
    }
    descriptionStaged = false;
    group.clear();
    return true;
  };
  for (int disk = 1; disk <= parts; ++disk) {
    // A disk that cannot take this part is left after this question: what it holds of the set
    // goes in place first.
    if (!group.isEmpty() && FreeSpace(name) < PartBytes(disk) && !commit()) return false;
    if (OnNeedDisk) {
      OnNeedDisk(this, uint16_t(disk), uint16_t(parts), cont);
    } else if (IsFloppyLetterPath(name) && disk > 1) {
      Box(QStringLiteral("Kérek egy újabb üres floppy lemezt!"), QStringLiteral("Üzenet"));
    }
    if (!cont) {
      discard();
      m_cancelled = true;
      return true;
    }
    // The disk with parts not yet in place was taken out: the set cannot be finished there.
    if (!present()) return false;
    const QString partFile = staged ? StagedName(name) : name;
    // Data bytes this part takes: the first part loses its header and the reduction.
    const qint64 limit = disk == 1 ? m_size - m_reduceFirstSizeBy - kHeaderSize : m_size;
    const qint64 partStart = offset;
    for (;;) {  // one pass per attempt; a retry rewrites the part from its first byte
      int error = 0;
      bool headerStep = false;
      TDiskFile out;
      offset = partStart;
      in.seek(offset);
      error = out.Create(partFile);
      if (!error && disk == 1) {
        headerStep = true;
        error = out.Write(header);
      }
      qint64 written = 0;
      // headerStep stays true only when the header write failed, which selects message 101/1.
      if (!error) headerStep = false;
      while (!error && written < limit && offset < total) {
        const qint64 want = std::min({qint64(buffer.size()), limit - written, total - offset});
        const qint64 got = in.read(buffer.data(), want);
        if (got <= 0) {
          error = 30;  // read fault
          break;
        }
        error = out.Write(buffer.data(), got);
        if (error) break;
        written += got;
        offset += got;
        if (OnProgress) {
          const qint64 partBytes = qMin(limit, total - partStart);
          // Percent of this part's data. The last part may be shorter than limit: 250 of a
          // 1000-byte part gives 25.
          OnProgress(this, uint16_t(partBytes > 0 ? written * 100 / partBytes : 100));
        }
      }
      // Only staged parts are finished here; Join finishes its output once, at the end.
      if (!error) error = staged ? out.Finish() : 0;
      out.Close();
      if (!error) break;
      m_error = error;
      const int answer =
          OnError ? OnError(this, uint16_t(disk), uint16_t(parts), uint16_t(error)) : 0;
      // An answer of 1 writes the part again; any other answer abandons the set.
      if (answer == 1) continue;
      if (!OnError)
        Box(headerStep ? QStringLiteral("Fatális irási hiba. (101/1)")
                       : QStringLiteral("Fatális irási hiba. (101/2)"),
            QStringLiteral("Üzenet"));
      // The half-written part and the rest of the group's staged files are removed.
      if (staged) RemoveFile(partFile);
      discard();
      return false;
    }
    if (staged) group << name;
    name = NextPartName(name, disk);
  }
  // The last group is put in place. When nothing is staged, the set is already in place.
  return group.isEmpty() || commit();
}

// Returns true only after every part was copied and the output finished on its disk. k counts the
// parts copied; count comes from the first part's header.
bool TFileSplitter::Join() {
  m_cancelled = false;
  const QString first = ExistingLocalPath(m_splitFileName);
  if (first.isEmpty() || !QFileInfo(first).isFile()) {
    Box(QStringLiteral("Input file '") + m_splitFileName + QStringLiteral("' does not exist."),
        QStringLiteral("Hibaüzenet"));
    return false;
  }
  if (m_fileName.isEmpty()) m_fileName = ChangeExtension(m_splitFileName, ".XXX");
  if (SameFileKey(m_splitFileName) == SameFileKey(m_fileName)) return false;
  TDiskFile out;
  if (out.Create(m_fileName) != 0) return false;
  // The buffer holds at least one byte, so a zero buffer size cannot stall the copy.
  std::vector<char> buffer(size_t(qMax<qint64>(1, m_bufferSize)));
  int count = 0;
  int k = 0;
  bool cont = true;
  QString name = m_splitFileName;
  for (;;) {
    if (OnNeedDisk) {
      OnNeedDisk(this, uint16_t(k + 1), uint16_t(count), cont);
    } else if (IsFloppyLetterPath(name) && k >= 1 && k < count) {
      Box(QStringLiteral("Kérem a következő betöltendő floppy lemezt!"), QStringLiteral("Üzenet"));
    }
    if (!cont) {
      m_cancelled = true;
      return false;
    }
    // Once k reaches count, the join ends instead of opening another part.
    if (k > 0 && count < k + 1) {
      // The last write is on the disk before the file counts as whole.
      if (out.Finish() == 0) return true;
      Box(QStringLiteral("Fatális irási hiba. (101/3)"), QStringLiteral("Üzenet"));
      return false;
    }
    QFile part(ExistingLocalPath(name));
    if (!part.open(QIODevice::ReadOnly)) return false;
    if (k == 0) {
      const QByteArray header = part.read(kHeaderSize);
      if (header.size() != kHeaderSize) return false;
      // Count, low byte first, as Split wrote it. Reading the header moves past it, so only data
      // bytes are copied.
      count = uchar(header[30]) | (uchar(header[31]) << 8);
      if (count == 0) return false;
    }
    const qint64 partSize = part.size();
    qint64 copied = 0;
    while (!part.atEnd()) {
      const qint64 got = part.read(buffer.data(), qint64(buffer.size()));
      if (got < 0) return false;
      if (got == 0) break;
      if (out.Write(buffer.data(), got) != 0) {
        Box(QStringLiteral("Fatális irási hiba. (101/3)"), QStringLiteral("Üzenet"));
        return false;
      }
      copied += got;
      if (OnProgress) OnProgress(this, uint16_t(partSize > 0 ? copied * 100 / partSize : 100));
    }
    ++k;
    // Same naming as Split: after X.SPL comes X.001 for k 1.
    name = NextPartName(name, k);
  }
}
