#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "support/temp_home.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

// Generous: these only keep a broken build from hanging the suite.
constexpr int kPatienceMs = 30000;

// One start of the program's entry, as its own process.
class Start {
 public:
  explicit Start(const QStringList& arguments, const QString& folder = QString(),
                 int listen_delay_ms = 0) {
    if (!folder.isEmpty()) process_.setWorkingDirectory(folder);
    if (listen_delay_ms > 0) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("PROBE_LISTEN_DELAY_MS"), QString::number(listen_delay_ms));
      process_.setProcessEnvironment(env);
    }
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral(TWINBANE_BUILD_BIN_DIR "/instance_probe"), arguments);
    started_ = process_.waitForStarted(kPatienceMs);
  }
  ~Start() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(kPatienceMs);
    }
  }

  // Waits for the next line of output; empty when the process ended without one.
  QString NextLine() {
    while (!process_.canReadLine()) {
      if (process_.state() == QProcess::NotRunning) {
        return QString::fromUtf8(process_.readAll()).trimmed();
      }
      process_.waitForReadyRead(kPatienceMs);
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

  // Ends a running instance the way its window closes, and returns the rest of its
  // output.
  QStringList Quit() {
    process_.write("quit\n");
    process_.closeWriteChannel();
    return Finish();
  }

  QStringList Finish() {
    process_.waitForFinished(kPatienceMs);
    const QString rest = QString::fromUtf8(process_.readAll()).trimmed();
    return rest.isEmpty() ? QStringList() : rest.split(QLatin1Char('\n'));
  }

  // Ends the process at once, as a crash would: no exit steps run.
  void Kill() {
    process_.kill();
    process_.waitForFinished(kPatienceMs);
  }

  bool Started() const { return started_; }
  qint64 Pid() const { return process_.processId(); }
  int ExitCode() const { return process_.exitCode(); }

 private:
  QProcess process_;
  bool started_ = false;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  bool MarkerExists() const { return QFileInfo::exists(InstanceMarkerPath()); }

  TempHome home_;
};

TEST_F(SingleInstanceTest, FirstStartRunsAndLeavesNoMarkerAfterExit) {
  EXPECT_FALSE(MarkerExists());
  Start first({});
  ASSERT_TRUE(first.Started());
  EXPECT_EQ(first.NextLine(), "running listening");
  EXPECT_TRUE(MarkerExists());
  EXPECT_EQ(first.Quit(), QStringList{"ended"});
  EXPECT_EQ(first.ExitCode(), 0);
  EXPECT_FALSE(MarkerExists());
}

TEST_F(SingleInstanceTest, SecondStartsHandTheirFirstArgumentOverAndEnd) {
  QTemporaryDir folder;
  const QString list = WriteFile(folder.path() + "/found list.twl", "x");
  WriteFile(folder.path() + "/settings.tws", "x");
  const QString unicode = QString::fromUtf8(
      "/tmp/Gr\xc3\xbc\xc3\x9f"
      "e/\xe6\x96\x87.twl");

  Start first({});
  ASSERT_EQ(first.NextLine(), "running listening");
  struct Case {
    QStringList arguments;
    QString expected;
  } cases[] = {
      {{list}, list},
      {{}, "#"},
      {{"-R"}, "-R"},                                       // not the switch: handed over as it is
      {{"-x", "-r"}, "-x"},                                 // only the first argument counts
      {{unicode, "second"}, unicode},                       // a missing file stays as typed
      {{"settings.tws"}, folder.path() + "/settings.tws"},  // relative to the second start
      {{"missing.twl"}, "missing.twl"},
  };
  for (const Case& c : cases) {
    Start second(c.arguments, folder.path());
    EXPECT_EQ(second.Finish(), QStringList{"ended"}) << c.expected.toStdString();
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(first.NextLine(), "received:" + c.expected);
  }
  EXPECT_TRUE(MarkerExists());
  EXPECT_EQ(first.Quit(), QStringList{"ended"});
}

TEST_F(SingleInstanceTest, ResetSwitchRunsAFullInstanceAndClearsTheMarker) {
  Start first({});
  ASSERT_EQ(first.NextLine(), "running listening");

  // "-r" gives a second full instance; the marker is gone, and the first instance
  // keeps the hand-over socket.
  Start second({"-r"});
  EXPECT_EQ(second.NextLine(), "running");
  EXPECT_FALSE(MarkerExists());

  // So a third start is a full instance too, and holds the marker again.
  Start third({"third.twl"});
  EXPECT_EQ(third.NextLine(), "running");
  EXPECT_TRUE(MarkerExists());

  // Later starts still reach the first instance.
  Start fourth({"/data/fourth.twl"});
  EXPECT_EQ(fourth.Finish(), QStringList{"ended"});
  EXPECT_EQ(first.NextLine(), "received:/data/fourth.twl");

  EXPECT_EQ(third.Quit(), QStringList{"ended"});
  EXPECT_FALSE(MarkerExists());
  EXPECT_EQ(second.Quit(), QStringList{"ended"});
  EXPECT_EQ(first.Quit(), QStringList{"ended"});
}

TEST_F(SingleInstanceTest, SecondStartWaitsForAnInstanceThatIsStillStarting) {
  Start first({}, QString(), 300);
  for (int i = 0; i < kPatienceMs / 5 && !MarkerExists(); ++i) QThread::msleep(5);
  ASSERT_TRUE(MarkerExists());
  Start second({"/x/early.twl"});
  EXPECT_EQ(second.Finish(), QStringList{"ended"});
  EXPECT_EQ(first.NextLine(), "running listening");
  EXPECT_EQ(first.NextLine(), "received:/x/early.twl");
  EXPECT_EQ(first.Quit(), QStringList{"ended"});
}

TEST_F(SingleInstanceTest, StaleMarkerIsReplacedAndTheStartRunsAsTheInstance) {
  // An instance that dies without its exit steps leaves its marker behind.
  QByteArray killed;
  {
    Start dead({});
    ASSERT_EQ(dead.NextLine(), "running listening");
    const qint64 pid = dead.Pid();
    dead.Kill();
    ASSERT_TRUE(MarkerExists());
    killed = ReadFile(InstanceMarkerPath());
    ASSERT_EQ(killed.trimmed(), QByteArray::number(pid));
  }
  // Naming a process that has ended, empty, or damaged.
  for (const QByteArray& marker :
       {killed, QByteArray(), QByteArray("999999999\n"), QByteArray("garbage\n")}) {
    for (const QStringList& arguments : {QStringList{}, QStringList{"/x/list.twl"}}) {
      SCOPED_TRACE(marker.toStdString() + " " + arguments.join(' ').toStdString());
      WriteFile(InstanceMarkerPath(), marker);
      Start start(arguments);
      ASSERT_EQ(start.NextLine(), "running listening");
      EXPECT_EQ(ReadFile(InstanceMarkerPath()).trimmed(), QByteArray::number(start.Pid()));
      // Later starts reach the new instance.
      Start second({"/x/second.twl"});
      EXPECT_EQ(second.Finish(), QStringList{"ended"});
      EXPECT_EQ(start.NextLine(), "received:/x/second.twl");
      EXPECT_EQ(start.Quit(), QStringList{"ended"});
      EXPECT_FALSE(MarkerExists());
    }
  }

  // "-r" keeps its own rule: it removes the marker and adds none.
  WriteFile(InstanceMarkerPath(), killed);
  Start reset({"-r"});
  EXPECT_EQ(reset.NextLine(), "running listening");
  EXPECT_FALSE(MarkerExists());
  EXPECT_EQ(reset.Quit(), QStringList{"ended"});
}

TEST_F(SingleInstanceTest, InstanceAnswersOnlyAfterTheZeroByteAndIgnoresCutTexts) {
  Start first({});
  ASSERT_EQ(first.NextLine(), "running listening");

  // A client that hangs up before the zero byte hands nothing over.
  {
    QLocalSocket cut;
    cut.connectToServer(InstanceSocketPath());
    ASSERT_TRUE(cut.waitForConnected(kPatienceMs));
    cut.write("half a name");
    cut.waitForBytesWritten(kPatienceMs);
    cut.disconnectFromServer();
  }
  // Sent in pieces: read up to the zero byte, then answered.
  QLocalSocket client;
  client.connectToServer(InstanceSocketPath());
  ASSERT_TRUE(client.waitForConnected(kPatienceMs));
  client.write("/in/");
  client.waitForBytesWritten(kPatienceMs);
  client.write(QByteArray("pieces.twl\0", 11));
  client.waitForBytesWritten(kPatienceMs);
  ASSERT_TRUE(client.waitForReadyRead(kPatienceMs));
  EXPECT_EQ(client.readAll().size(), 1);
  EXPECT_EQ(first.NextLine(), "received:/in/pieces.twl");

  EXPECT_TRUE(HandOver("/from/this/process.twl"));
  EXPECT_EQ(first.NextLine(), "received:/from/this/process.twl");
  EXPECT_EQ(first.Quit(), QStringList{"ended"});
  EXPECT_FALSE(HandOver("/nobody/listens.twl"));
}

}  // namespace
}  // namespace twinbane
