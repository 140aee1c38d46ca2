/*
 * Tests how an archive is spread across parts of at most 70,000 bytes and read back. The fixture
 * writes twelve fixed random source files, adds them as a spanned set, and test-extracts the set
 * through the engine to check it is whole. The cases cover ".zNN" and "nameNNN.zip" part names, a
 * last-part name that is already taken, and the progress reported while splitting and joining.
 * They also cover sets written by the external zip tool, damaged or missing parts, choosing an
 * earlier part, and the part-name helper. Where a second reader is wanted, RunPeer runs the
 * external "zip" and "unzip" tools in the temporary directory.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "scripted_ui.h"
#include "test_util.h"
#include "zip_directory.h"
#include "zip_span.h"
#include "zip_test_util.h"

namespace {

class ZipSpanTest : public ::testing::Test {
 protected:
  // Each test gets its own directory, which QTemporaryDir removes with the fixture, so parts left
  // by one test never reach another.
  QTemporaryDir tmp;
  QString Path(const QString& name) const { return tmp.path() + "/" + name; }
  // Twelve entries of 15,000 random bytes.
  QStringList MakeSources() {
    QStringList names;
    for (int i = 0; i < 12; ++i) {
      // The index is zero-padded to two digits, e.g. i = 3 gives "src/f03.bin".
      QString name = QString("src/f%1.bin").arg(i, 2, 10, QChar('0'));
      // The seed is i + 1, so each file differs and its bytes can be made again for comparison, as
      // the peer-set test does.
      WriteFileAt(Path(name), RandomBytes(15000, quint32(i + 1)));
      names << Path(name);
    }
    return names;
  }
  // Returns Add's result code. The checks inside need all twelve entries added and no error code
  // recorded; the callers then expect three parts.
  int WriteSet(const QString& name, unsigned spanOptions) {
    RecordingZip r;
    r.zip.AddOptions = AddOpts{AddDiskSpan};
    r.zip.MaxVolumeSize = 70000;
    r.zip.SpanOptions = spanOptions;
    r.zip.FSpecArgs = MakeSources();
    r.zip.SetZipFileName(Path(name));
    int rc = r.zip.Add();
    EXPECT_EQ(r.zip.SuccessCnt(), 12);
    EXPECT_TRUE(r.ErrorCodes().isEmpty()) << r.Texts().join('\n').toStdString();
    return rc;
  }
  // Every part as written, and the set joined by the engine is whole.
  void ExpectJoinable(const QString& last) {
    // An ASSERT in a void helper only returns from the helper, so a missing or empty last part
    // stops the join check here.
    ASSERT_EQ(ReadFileBytes(Path(last)).size() > 0, true);
    RecordingZip r;
    r.zip.SetZipFileName(Path(last));
    // ExtrTest only tests each entry, so nothing is written and SuccessCnt counts the entries that
    // passed.
    r.zip.ExtrOptions = ExtrOpts{ExtrTest};
    EXPECT_EQ(r.zip.Extract(), 0) << r.Texts().join('\n').toStdString();
    EXPECT_EQ(r.zip.SuccessCnt(), 12);
  }
};

TEST_F(ZipSpanTest, AFixedDriveSetWithCompatibleNamesIsReadByTheZipPeer) {
  // The span options are a bit mask, and this sets only the compatible-name bit.
  ASSERT_EQ(WriteSet("name.zip", 1u << spCompatName), 0);
  EXPECT_TRUE(QFileInfo::exists(Path("name.z01")));
  EXPECT_TRUE(QFileInfo::exists(Path("name.z02")));
  EXPECT_TRUE(QFileInfo::exists(Path("name.zip")));
  EXPECT_FALSE(QFileInfo::exists(Path("name.z03")));
  QByteArray first = ReadFileBytes(Path("name.z01"));
  // A split set's first part must start with the split marker followed by the first local file
  // header.
  EXPECT_EQ(first.left(8), QByteArray("PK\7\x08PK\3\4", 8));
  EXPECT_LE(first.size(), 70000);
  EXPECT_LE(ReadFileBytes(Path("name.z02")).size(), 70000);

  QString out;
  // "-s 0" makes the peer join the split set into one archive, which unzip then tests.
  ASSERT_EQ(RunPeer(tmp.path(), "zip", {"-s", "0", "name.zip", "--out", "joined.zip"}, &out), 0)
      << out.toStdString();
  EXPECT_EQ(RunPeer(tmp.path(), "unzip", {"-t", "joined.zip"}, &out), 0) << out.toStdString();
  ExpectJoinable("name.zip");
}

TEST_F(ZipSpanTest, TheLastPartTakesAnExistingNameOnlyWhenAskedAndNeverGetsLost) {
  struct Case {
    const char* name;
    MsgButton answer;
    bool directoryInTheWay;
    bool ok;       // Add answers 0: "Last part left as" is an error
    int written;   // SuccessCnt: 0 when the set is not whole under its name
    QString last;  // where the set's last part is afterwards
  } cases[] = {
      {"yes", mbYes, false, true, 12, "name.zip"},
      {"no", mbNo, false, false, 12, "name.z03"},
      {"yes, the name cannot be taken", mbYes, true, false, 0, "name.z03"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's files, and below it the directory the third case leaves under the
    // set's name.
    for (const QString& f : QDir(tmp.path()).entryList(QDir::Files)) QFile::remove(Path(f));
    QDir(Path("name.zip")).removeRecursively();
    ScriptedUi ui;
    ui.Answer(c.answer);
    RecordingZip r;
    r.zip.AddOptions = AddOpts{AddDiskSpan};
    r.zip.MaxVolumeSize = 70000;
    r.zip.SpanOptions = 1u << spCompatName;
    r.zip.FSpecArgs = MakeSources();
    r.zip.SetZipFileName(Path("name.zip"));
    // A directory named name.zip cannot be overwritten by a file, so the last part cannot take the
    // set's name.
    if (c.directoryInTheWay) {
      WriteFileAt(Path("name.zip/inside"), "x");
    } else {
      WriteFileAt(Path("name.zip"), "an older file");
    }
    const int rc = r.zip.Add();
    // Only "yes" with nothing in the way succeeds; otherwise Add fails and reports where the last
    // part was left.
    EXPECT_EQ(rc == 0, c.ok) << c.name << ": " << r.Texts().join('\n').toStdString();
    EXPECT_EQ(r.zip.SuccessCnt(), c.written) << c.name;
    ASSERT_FALSE(ui.Calls().isEmpty()) << c.name;
    // The prompt shows the path with backslashes, so the expected text converts it the same way.
    EXPECT_EQ(ui.Calls()[0].text(), "There is already a file " +
                                        QString(Path("name.zip")).replace('/', '\\') +
                                        "\nDo you want to overwrite this file")
        << c.name;
    // Whatever the answer, the set must still join from wherever its last part now lies.
    ExpectJoinable(c.last);
    const QString leftAs = "Last part left as : " + QString(Path("name.z03")).replace('/', '\\');
    EXPECT_EQ(r.Texts().contains(leftAs), !c.ok) << c.name;
    // Answering "no" must leave the older file untouched.
    if (c.answer == mbNo) {
      EXPECT_EQ(ReadFileBytes(Path("name.zip")), "an older file");
    }
    if (c.directoryInTheWay) {
      EXPECT_TRUE(QFileInfo::exists(Path("name.zip/inside")));
    }
  }
}

TEST_F(ZipSpanTest, NumberedPartsAndAJoinWithAllDiskFieldsZero) {
  // With no naming bits set, every part is numbered and nothing is written under the set's own
  // name.
  ASSERT_EQ(WriteSet("name.zip", 0), 0);
  for (const char* part : {"name001.zip", "name002.zip", "name003.zip"})
    EXPECT_TRUE(QFileInfo::exists(Path(part))) << part;
  EXPECT_FALSE(QFileInfo::exists(Path("name.zip")));
  EXPECT_FALSE(QFileInfo::exists(Path("name004.zip")));
  ExpectJoinable("name003.zip");

  // The set named by its own name: the numbered parts are searched.
  RecordingZip r;
  TZipSpan span(r.zip.Engine());
  QString joined = Path("joined.zip");
  ASSERT_EQ(span.ReadSpan(Path("name.zip"), joined, true), 0) << r.Texts().join('\n').toStdString();
  ZipDirectory dir;
  ASSERT_EQ(ReadZipDirectory(joined, dir), 0);
  // The joined result is one archive, so every disk number in its directory must be zero.
  EXPECT_EQ(dir.Eoc.ThisDiskNo, 0);
  EXPECT_EQ(dir.Eoc.CentralDiskNo, 0);
  EXPECT_EQ(dir.Eoc.CentralEntries, 12);
  ASSERT_EQ(dir.Entries.size(), 12);
  for (const ZipCentralEntry& e : dir.Entries) EXPECT_EQ(e.StartOnDisk, 0);
  EXPECT_FALSE(dir.StructureWarning);
  QString out;
  EXPECT_EQ(RunPeer(tmp.path(), "unzip", {"-t", "joined.zip"}, &out), 0) << out.toStdString();
}

TEST_F(ZipSpanTest, SplittingAndJoiningReportTheirProgress) {
  RecordingZip w;
  w.zip.FSpecArgs = MakeSources();
  w.zip.SetZipFileName(Path("whole.zip"));
  ASSERT_EQ(w.zip.Add(), 0);
  // The size of the unsplit archive is the total that the split's progress updates must add up to.
  const qint64 size = QFileInfo(Path("whole.zip")).size();
  struct Report {
    TProgressType kind;
    QString name;
    int64_t size;
  };
  QList<Report> seen;
  auto record = [&](QObject*, TProgressType kind, const QString& name, int64_t n) {
    seen.append({kind, name, n});
  };
  auto sum = [&](TProgressType kind) {
    int64_t total = 0;
    for (const Report& r : seen)
      if (r.kind == kind) total += r.size;
    return total;
  };
  auto count = [&](TProgressType kind) {
    return std::count_if(seen.begin(), seen.end(), [&](const Report& r) { return r.kind == kind; });
  };

  RecordingZip r;
  r.zip.MaxVolumeSize = 70000;
  r.zip.OnProgress = record;
  TZipSpan span(r.zip.Engine());
  ASSERT_TRUE(QDir().mkpath(Path("set")));
  // Splits an existing whole archive into parts under set/, using the same 70,000-byte limit.
  ASSERT_EQ(span.WriteSpan(Path("whole.zip"), Path("set/a.zip"), false), 0)
      << r.Texts().join('\n').toStdString();
  ASSERT_GE(seen.size(), 3);
  EXPECT_EQ(seen[0].kind, TotalFiles2Process);
  EXPECT_EQ(seen[0].size, 12);
  EXPECT_EQ(seen[1].kind, TotalSize2Process);
  EXPECT_EQ(seen[1].size, size);
  EXPECT_EQ(count(NewFile), 13);  // every entry and the central directory
  // The progress updates add up to exactly the archive's size, with nothing counted twice or
  // skipped.
  EXPECT_EQ(sum(ProgressUpdate), size);
  EXPECT_EQ(seen.last().kind, EndOfBatch);

  seen.clear();
  QString joined = Path("joined.zip");
  ASSERT_EQ(span.ReadSpan(Path("set/a.zip"), joined, true), 0)
      << r.Texts().join('\n').toStdString();
  ASSERT_GE(seen.size(), 2);
  // Joining with true reports one "extra" step whose size caps the sum of its updates, instead of
  // one report per entry.
  EXPECT_EQ(seen[0].kind, NewExtra);
  EXPECT_EQ(seen[0].name, "*Joining split zip file");
  EXPECT_EQ(count(NewFile), 0);
  EXPECT_GT(sum(ExtraUpdate), 0);
  EXPECT_LE(sum(ExtraUpdate), seen[0].size);
  EXPECT_EQ(seen.last().kind, EndOfBatch);

  seen.clear();
  ASSERT_EQ(span.ReadSpan(Path("set/a.zip"), joined, false), 0);
  ASSERT_GE(seen.size(), 2);
  EXPECT_EQ(seen[0].kind, TotalFiles2Process);
  // 13 is the twelve entries plus the central directory, reported one by one when the flag is
  // false.
  EXPECT_EQ(seen[0].size, 13);
  EXPECT_EQ(count(NewFile), 13);
  EXPECT_EQ(seen.last().kind, EndOfBatch);
}

TEST_F(ZipSpanTest, ASetMadeByTheZipPeerIsJoinedAndExtracted) {
  MakeSources();
  QString out;
  // The peer runs inside src with "-r .", so the stored names have no "src/" prefix and extract
  // straight into out/.
  ASSERT_EQ(RunPeer(Path("src"), "zip", {"-s", "64k", "../peer.zip", "-r", "."}, &out), 0)
      << out.toStdString();
  ASSERT_TRUE(QFileInfo::exists(Path("peer.z01")));
  RecordingZip r;
  r.zip.SetZipFileName(Path("peer.zip"));
  r.zip.ExtrBaseDir = Path("out");
  r.zip.ExtrOptions = ExtrOpts{ExtrDirNames, ExtrForceDirs};
  EXPECT_EQ(r.zip.Extract(), 0) << r.Texts().join('\n').toStdString();
  EXPECT_EQ(r.zip.SuccessCnt(), 12);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(ReadFileBytes(Path(QString("out/f%1.bin").arg(i, 2, 10, QChar('0')))),
              RandomBytes(15000, quint32(i + 1)));
}

TEST_F(ZipSpanTest, BrokenAndMissingSets) {
  ASSERT_EQ(WriteSet("name.zip", 1u << spCompatName), 0);
  // A first part without the span marker.
  QByteArray first = ReadFileBytes(Path("name.z01"));
  QByteArray broken = first;
  // Changing one byte of the marker makes the first part no longer look like the start of a split
  // set.
  broken[2] = 'X';
  WriteFileAt(Path("name.z01"), broken);
  RecordingZip r;
  // Unattended keeps the engine from waiting on a prompt, so the failure comes back as a return
  // code.
  r.zip.Unattended = true;
  r.zip.SetZipFileName(Path("name.zip"));
  r.zip.ExtrOptions = ExtrOpts{ExtrTest};
  // A set whose first part has a broken marker must fail to extract with exactly this code.
  EXPECT_EQ(r.zip.Extract(), 11031);
  // A part that is gone: the restore's work copy of the last part alone.
  QFile::remove(Path("name.z01"));
  r.messages.clear();
  EXPECT_NE(r.zip.Extract(), 0);
  // With a part gone, not a single entry may be counted as extracted.
  EXPECT_EQ(r.zip.SuccessCnt(), 0);
  EXPECT_FALSE(r.ErrorCodes().isEmpty());
}

// An earlier part of a three-part set chosen: it is named as the first file of the set or as
// a later disk with its number, so the user offers the last part; the last part opens. A broken
// archive whose name merely ends in digits is no part.
TEST_F(ZipSpanTest, AnEarlierPartChosenIsNamedAsSuch) {
  ASSERT_EQ(WriteSet("name.zip", 0), 0);
  ASSERT_EQ(WriteSet("compat.zip", 1u << spCompatName), 0);
  // Random bytes under a numbered name give a file that only looks like a part by its name.
  WriteFileAt(Path("data001.zip"), RandomBytes(3000, 9));
  const QString first =
      "This is the first file in a backup set,\nplease choose the last file of this set";
  const QString second =
      "This is the 2th disk in a backup set,\nplease insert the last disk of this set";
  const struct {
    const char* part;
    int id;
    QString text;
  } cases[] = {
      {"name001.zip", 11045, first},
      {"name002.zip", 11038, second},
      {"compat.z01", 11045, first},
      {"compat.z02", 11038, second},
      {"data001.zip", 11036, "This archive is not a valid Zip archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    ScriptedUi ui;
    RecordingZip r;
    r.zip.SetZipFileName(Path(c.part));
    // Setting the name alone opens the archive, so the error and the prompt already appear before
    // any extract.
    EXPECT_EQ(r.ErrorCodes(), QList<int>{c.id});
    EXPECT_EQ(r.zip.ErrCode(), c.id);
    EXPECT_EQ(ui.Texts(), QStringList{c.text});
  }
  // The last part of either kind of set opens with no error.
  for (const char* last : {"name003.zip", "compat.zip"}) {
    RecordingZip r;
    r.zip.SetZipFileName(Path(last));
    EXPECT_TRUE(r.ErrorCodes().isEmpty()) << last << r.Texts().join('\n').toStdString();
  }
}

TEST(ZipSpanNames, PartFileNames) {
  // The part index is zero-based: 0 gives .z01, 98 gives .z99, and 99 widens to .z100 instead of
  // wrapping.
  EXPECT_EQ(MakePartFileName("d/backup.zip", 0, true, false, false), "d/backup.z01");
  EXPECT_EQ(MakePartFileName("d/backup.zip", 98, true, false, false), "d/backup.z99");
  EXPECT_EQ(MakePartFileName("d/backup.zip", 99, true, false, false), "d/backup.z100");
  EXPECT_EQ(MakePartFileName("d/backup.zip", 5, true, true, false), "d/backup.zip");
  EXPECT_EQ(MakePartFileName("d/backup.zip", 0, false, false, false), "d/backup001.zip");
  // When the name already ends in a part number, that number is replaced rather than appended to.
  EXPECT_EQ(MakePartFileName("d/backup003.zip", 1, false, false, true), "d/backup002.zip");
  TMZipDataList list(2);
  list.Items(0).FileName = "Abc";
  list.Items(1).FileName = "def";
  // IndexOf matches names regardless of case.
  EXPECT_EQ(list.IndexOf("ABC"), 0);
  try {
    list.Items(2);
    ADD_FAILURE();
  } catch (const EZipArchiver& e) {
    // With two items, index 2 is out of range, and the message gives the range as 1..1.
    EXPECT_EQ(e.Message(), "Index (2) outside range 1..1");
  }
  // A name that is not in the list throws instead of returning an index.
  EXPECT_THROW(list.IndexOf("x"), EZipArchiver);
}

}  // namespace
