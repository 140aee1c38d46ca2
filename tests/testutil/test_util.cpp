/*
 * Shared helpers for the tests. They read the test server's settings once from the environment,
 * build unique names, read and write files, time work, and provide scoped objects that shrink the
 * disk (a tmpfs mount) or the allowed file size and undo it in their destructors. Reports are
 * checked by running the built renderer and pdftotext as child processes and parsing their output,
 * and byte output is compared with golden files in the source tree. Failures are recorded with
 * ADD_FAILURE, so a test goes on after them.
 */
#include "test_util.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <iostream>

const TestServer& TestServerFromEnv() {
  // The environment is read once, on the first call, and the same object is returned afterwards;
  // variables changed later are not seen.
  static const TestServer server = [] {
    TestServer s;
    s.host = qEnvironmentVariable("ZARN_DB_HOST");
    s.port = qEnvironmentVariableIntValue("ZARN_DB_PORT");
    s.socket = qEnvironmentVariable("ZARN_DB_SOCKET");
    s.user = qEnvironmentVariable("ZARN_DB_USER");
    s.password = qEnvironmentVariable("ZARN_DB_PASSWORD");
    s.ok = !s.host.isEmpty() && s.port > 0 && !s.user.isEmpty();
    return s;
  }();
  // The failure is added on every call while no server is set, so each test that asks for the
  // server fails on its own.
  if (!server.ok)
    ADD_FAILURE() << "No test database server: ZARN_DB_HOST/ZARN_DB_PORT/ZARN_DB_USER are not set "
                     "(run the tests through scripts/test.sh)";
  return server;
}

QString UniqueName(const QString& prefix) {
  QString name = prefix;
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    name += QStringLiteral("_%1").arg(QString::fromUtf8(info->name()));
  name += QStringLiteral("_%1").arg(getpid());
  QString out;
  for (QChar c : name.toLower())
    out += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar('_');
  // Database names are at most 64 characters; keep the distinguishing tail.
  if (out.size() > 60) out = out.left(20) + out.right(40);
  return out;
}

QByteArray ReadFileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << path.toStdString();
    return {};
  }
  return f.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    ADD_FAILURE() << "cannot write " << path.toStdString();
}

QString WriteScript(const QString& dir, const QString& name, const QByteArray& body) {
  const QString path = QDir(dir).filePath(name);
  WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

double Seconds(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e9;
}

SmallDisk::SmallDisk(const QString& dir, qint64 bytes, int files) : m_dir(dir) {
  QDir().mkpath(dir);
  QProcess mount;
  mount.setProcessChannelMode(QProcess::MergedChannels);
  // The file system's own folder takes one inode.
  const QString inodes = files > 0 ? QStringLiteral(",nr_inodes=%1").arg(files + 1) : QString();
  mount.start(QStringLiteral("mount"),
              {"-t", "tmpfs", "-o", QStringLiteral("size=%1").arg(bytes) + inodes, "tmpfs", dir});
  m_mounted = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit &&
              mount.exitCode() == 0;
  // A failed mount is only noted, not failed, because the test then stands in for the full disk in
  // its own way.
  if (!m_mounted)
    std::cout << "[ NOTE     ] no tmpfs at " << dir.toStdString() << ": "
              << mount.readAll().trimmed().toStdString() << "\n";
}

SmallDisk::~SmallDisk() {
  if (!m_mounted) return;
  QProcess umount;
  umount.start(QStringLiteral("umount"), {m_dir});
  if (!umount.waitForFinished(30000) || umount.exitCode() != 0)
    ADD_FAILURE() << "cannot unmount " << m_dir.toStdString();
}

FileSizeLimit::FileSizeLimit(qint64 limit) {
  rlimit r;
  getrlimit(RLIMIT_FSIZE, &r);
  m_old = qint64(r.rlim_cur);
  // By default SIGXFSZ ends the process when a write passes the limit; while it is ignored, the
  // write fails with EFBIG instead, as on a full disk. The old handler is kept for the destructor.
  m_handler = signal(SIGXFSZ, SIG_IGN);
  r.rlim_cur = rlim_t(limit);
  setrlimit(RLIMIT_FSIZE, &r);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit r;
  getrlimit(RLIMIT_FSIZE, &r);
  r.rlim_cur = rlim_t(m_old);
  setrlimit(RLIMIT_FSIZE, &r);
  signal(SIGXFSZ, m_handler);
}

QString SourceDir() {
  // The environment variable takes precedence over the path built into the program, so tests can
  // run against another tree.
  return qEnvironmentVariable("ZARN_SOURCE_DIR", QStringLiteral(ZARN_SOURCE_DIR_BUILT_IN));
}

QString BinDir() {
  return qEnvironmentVariable("ZARN_BIN_DIR", QStringLiteral(ZARN_BIN_DIR_BUILT_IN));
}

namespace {

// The report drawn by the renderer into userDir + report + ".pdf", read back by pdftotext with
// the options given; empty (and the test failed) when the renderer fails.
QString RenderedPdf(const QString& userDir, const QString& report, const QStringList& options) {
  const QString pdf = userDir + report + ".pdf";
  // The old PDF is removed first so that pdftotext cannot read one left by an earlier run.
  QFile::remove(pdf);
  QProcess render;
  render.start(BinDir() + "/Gravlen", {"--pdf", pdf, userDir + report + ".xml", userDir});
  if (!render.waitForFinished(60000) || render.exitCode() != 0) {
    ADD_FAILURE() << "renderer failed: " << render.readAllStandardError().toStdString();
    return {};
  }
  QProcess text;
  text.start("pdftotext", options + QStringList{pdf, "-"});
  text.waitForFinished(60000);
  return QString::fromUtf8(text.readAllStandardOutput());
}

}  // namespace

QString ReportPdfText(const QString& userDir, const QString& report) {
  return RenderedPdf(userDir, report, {"-layout"}).simplified();
}

QList<PdfWord> ReportPdfWords(const QString& userDir, const QString& report) {
  static const QRegularExpression page(QStringLiteral("<page "));
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
      "(.*)</word>"));
  QList<PdfWord> words;
  int pageNo = 0;
  // A word before any <page tag would get page 0; pages count from 1.
  for (const QString& line : RenderedPdf(userDir, report, {"-bbox"}).split('\n')) {
    if (line.contains(page)) ++pageNo;
    const QRegularExpressionMatch m = word.match(line);
    if (!m.hasMatch()) continue;
    QString text = m.captured(5);
    // &amp; is replaced last so that "&amp;lt;" gives "&lt;", not "<".
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    // Captures 1 to 4 are xMin, yMin, xMax and yMax, used as the box's top-left and bottom-right
    // corners.
    words.append({pageNo,
                  QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                  text});
  }
  return words;
}

void ExpectGolden(const QByteArray& actual, const QString& relativePath) {
  const QString path = SourceDir() + "/tests/" + relativePath;
  if (qEnvironmentVariable("ZARN_UPDATE_GOLDEN") == "1") {
    WriteFileBytes(path, actual);
    return;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "golden file missing: " << path.toStdString()
                  << " (run with ZARN_UPDATE_GOLDEN=1 to create it)";
    return;
  }
  const QByteArray expected = f.readAll();
  if (expected == actual) return;
  int at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // The excerpt starts 40 bytes before at and is 120 bytes long: a difference at byte 100 shows
  // bytes 60 to 179 of each.
  ADD_FAILURE() << "differs from golden file " << path.toStdString() << " at byte " << at
                << "\nexpected: " << expected.mid(qMax(0, at - 40), 120).toStdString()
                << "\nactual:   " << actual.mid(qMax(0, at - 40), 120).toStdString();
}

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// A list of "a" and "b" prints as {"a", "b"}.
void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i) *os << ", ";
    PrintTo(list[i], os);
  }
  *os << '}';
}
