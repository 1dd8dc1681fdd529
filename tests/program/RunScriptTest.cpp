// scripts/run as a user starts it, in a session, a network and a mount
// namespace of its own (its ports are fixed; its card is mounted there), over
// a root of the test's own and the programs built for the tests. However it
// is told to stop, none of what it started stays running.
#include "support/Deadline.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <string>

namespace {

using namespace Testing;

// The name of each process of a session that is still running, by pid.
std::map<int, QString> sessionProcesses(int session)
{
    std::map<int, QString> running;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int nameEnd = line.lastIndexOf(')');
        // After the name: state, parent, process group, session.
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        if (nameEnd < 0 || fields.size() < 4 || fields[3].toInt() != session || fields[0] == "Z")
            continue;
        running[pid] = QString::fromLatin1(line.mid(line.indexOf('(') + 1, nameEnd - line.indexOf('(') - 1));
    }
    return running;
}

std::string names(const std::map<int, QString>& processes)
{
    QStringList list;
    for (const auto& [pid, name] : processes)
        list << QStringLiteral("%1 (%2)").arg(name).arg(pid);
    return list.join(QStringLiteral(", ")).toStdString();
}

void writeProgram(const QString& path, const QByteArray& text)
{
    QFile program(path);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(text);
    program.close();
    ASSERT_TRUE(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
}

// How a user stops it: a signal to the script alone (kill PID, a closed
// terminal's hangup) or Ctrl-C, which reaches its whole process group.
struct Stop {
    const char* name;
    int signal;
    bool wholeGroup;
};

void PrintTo(const Stop& stop, std::ostream* out)
{
    *out << stop.name;
}

class RunScript : public ::testing::TestWithParam<Stop>
{
protected:
    void TearDown() override
    {
        // Whatever a failed stop left is the test's own to end.
        for (const auto& [pid, name] : sessionProcesses(session))
            ::kill(pid, SIGKILL);
        run.waitForFinished(EVENT_DEADLINE_MS);
    }

    QTemporaryDir root;
    QTemporaryDir programs;
    QProcess run;
    int session = -1;
};

TEST_P(RunScript, StoppedBySignalLeavesNoneOfItsProcesses)
{
    for (const char* program : {"setsid", "unshare", "ip"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed";
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "namespaces of its own need root";
    ASSERT_TRUE(root.isValid() && programs.isValid());
    // The programs are built for the tests already, and a test installs no
    // packages.
    writeProgram(programs.filePath(QStringLiteral("cmake")), "#!/bin/sh\nexit 0\n");
    writeProgram(programs.filePath(QStringLiteral("apt-get")), "#!/bin/sh\nexit 0\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), programs.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("KESTRUNE_ROOT"), root.path());
    environment.insert(QStringLiteral("KESTRUNE_BUILD_DIR"), QStringLiteral(BUILD_DIR));
    // No desktop: the screen is served over VNC where its programs are installed.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QFileInfo(QStringLiteral(INSTRUMENT_FILES)).dir().filePath(QStringLiteral("run"));
    run.start(QStringLiteral("setsid"),
              {QStringLiteral("unshare"), QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
               QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("ip link set lo up && exec \"$0\""), script});
    ASSERT_TRUE(run.waitForStarted(EVENT_DEADLINE_MS));
    session = int(run.processId());

    QStringList expected = {QStringLiteral("kestrune"), QStringLiteral("inguard-sim"), QStringLiteral("gpib-controller"),
                            QStringLiteral("frontpanel-sim")};
    if (!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("x11vnc")).isEmpty())
        expected << QStringLiteral("Xvfb") << QStringLiteral("x11vnc");
    QStringList missing;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QStringList running;
            for (const auto& [pid, name] : sessionProcesses(session))
                running << name;
            missing.clear();
            for (const QString& name : expected) {
                if (!running.contains(name))
                    missing << name;
            }
            return missing.isEmpty() || run.state() == QProcess::NotRunning;
        },
        EVENT_DEADLINE_MS));
    ASSERT_TRUE(missing.isEmpty()) << "not started: " << missing.join(QStringLiteral(", ")).toStdString() << "\n"
                                   << run.readAll().toStdString();

    ASSERT_EQ(::kill(GetParam().wholeGroup ? -session : session, GetParam().signal), 0);
    std::map<int, QString> left;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (left = sessionProcesses(session)).empty(); }, EVENT_DEADLINE_MS));
    EXPECT_EQ(names(left), "") << run.readAll().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, RunScript,
                         ::testing::Values(Stop{"Terminate", SIGTERM, false}, Stop{"Hangup", SIGHUP, false},
                                           Stop{"CtrlC", SIGINT, true}),
                         [](const ::testing::TestParamInfo<Stop>& stop) { return std::string(stop.param.name); });

} // namespace
