#include "Errors.h"
#include "InstrumentException.h"
#include "PromptEvent.h"
#include "ViewHooks.h"
#include "support/RecordingScreen.h"
#include "support/RootDevices.h"
#include "support/TemporaryRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

#include <sys/stat.h>

using namespace Kestrune;

namespace {

// Each test case runs in a process of its own, so the reporting state starts
// fresh: nothing attached, nothing flushed, no log opened yet.
class ErrorReporting : public ::testing::Test
{
protected:
    Testing::TemporaryRoot root;
    Testing::RecordingScreen screen;

    QStringList logLines() const
    {
        return QString::fromUtf8(root.read(QStringLiteral("/home/Kestrune/log/Kestrune.log")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void attachAndFlush()
    {
        InstrumentException::attach(&screen);
        PromptEvent::attach(&screen);
        InstrumentException::flushPendingFatalErrors();
        InstrumentException::flushPendingNonFatalErrors();
    }
};

// Posts an error from its destructor once armed. Made before the program
// starts, it is destroyed at exit after every static object made later, the
// error reporting's own among them.
class ErrorPostedAtExit
{
public:
    ~ErrorPostedAtExit()
    {
        if (m_isArmed)
            postError(short(0x9124), QStringLiteral("Posted at exit"));
    }
    void arm() { m_isArmed = true; }

private:
    bool m_isArmed = false;
};

ErrorPostedAtExit s_errorPostedAtExit;

} // namespace

TEST_F(ErrorReporting, AnErrorPostedWhileTheProgramEndsIsLogged)
{
    postError(short(0x9123), QStringLiteral("Fan stalled"));
    EXPECT_EXIT(
        {
            s_errorPostedAtExit.arm();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Error(0x9124): Posted at exit."))) << lines[1].toStdString();
}

TEST_F(ErrorReporting, LogLineHasTimestampCodeAndText)
{
    postError(short(0x9123), QStringLiteral("Fan stalled"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    const QRegularExpression format(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - Error\\(0x9123\\): Fan stalled\\.$"));
    EXPECT_TRUE(format.match(lines.first()).hasMatch()) << lines.first().toStdString();
}

TEST_F(ErrorReporting, EachClassGoesWhereItBelongs)
{
    attachAndFlush();
    postError(short(0x9001), QStringLiteral("Warm"));
    postError(short(0xA001), QStringLiteral("Broken"));
    postError(-31767);
    postError(short(0xB000), QStringLiteral("ignored"));
    postError(short(0xF000), QStringLiteral("ignored"));
    QCoreApplication::processEvents();

    EXPECT_EQ(screen.errors, QStringList{QStringLiteral("Error (0x9001): Warm")});
    EXPECT_EQ(screen.fatalErrors, QStringList{QStringLiteral("Error (0xa001)\nBroken\n")});
    EXPECT_EQ(screen.prompts, QStringList{QStringLiteral("Operation busy")});
    EXPECT_EQ(screen.promptTimeouts, QList<int>{0});
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2) << "user errors and classes 3 to 7 are not logged";
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Error(0x9001): Warm.")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Error(0xa001): Broken.")));
}

TEST_F(ErrorReporting, ZeroClearsThePrompt)
{
    attachAndFlush();
    postError(-31763);
    postError(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.prompts, (QStringList{QStringLiteral("Invalid parameter"), QString()}));
}

TEST_F(ErrorReporting, RepeatedNonFatalCodeIsReportedOnceUntilCleared)
{
    postError(short(0x9001), QStringLiteral("first"));
    postError(short(0x9001), QStringLiteral("repeat"));
    postError(short(0x9002), QStringLiteral("other"));
    postError(short(0x9001), QStringLiteral("after other"));
    postError(short(0x9001), QStringLiteral("repeat again"));
    PromptEvent::clearPrompt();
    postError(short(0x9001), QStringLiteral("after clear"));

    QStringList texts;
    for (QString const& line : logLines())
        texts.append(line.section(QStringLiteral(": "), 1));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("first."), QStringLiteral("other."),
                                  QStringLiteral("after other."), QStringLiteral("after clear.")}));
}

TEST_F(ErrorReporting, EveryFatalErrorIsLoggedButRepeatsAreNot)
{
    postError(short(0xA001), QStringLiteral("one"));
    postError(short(0xA001), QStringLiteral("one again"));
    postError(short(0xA00B), QStringLiteral("two"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Error(0xa00b): two.")));
}

TEST_F(ErrorReporting, ErrorsBeforeTheScreenIsReadyArriveInOrder)
{
    postError(short(0x9001), QStringLiteral("a"));
    postError(short(0xA002), QStringLiteral("b"));
    postError(short(0x9003), QStringLiteral("c"));
    InstrumentException::attach(&screen);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.errors.isEmpty());

    InstrumentException::flushPendingFatalErrors();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.fatalErrors, QStringList{QStringLiteral("Error (0xa002)\nb\n")});
    EXPECT_TRUE(screen.errors.isEmpty()) << "non-fatal errors wait for the end of power-on";

    InstrumentException::flushPendingNonFatalErrors();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.errors, (QStringList{QStringLiteral("Error (0x9001): a"), QStringLiteral("Error (0x9003): c")}));
}

TEST_F(ErrorReporting, FatalErrorFromAnotherThreadDoesNotWaitForTheBox)
{
    attachAndFlush();
    std::thread worker([] { postError(short(0xA005), QStringLiteral("from worker")); });
    worker.join(); // returns although the GUI thread has not run its event loop
    EXPECT_TRUE(screen.fatalErrors.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.fatalErrors, QStringList{QStringLiteral("Error (0xa005)\nfrom worker\n")});
}

namespace {

// A main screen whose fatal box is modal: it runs the event loop until it is
// closed, and notes how many boxes were open at once.
class ModalScreen : public Testing::RecordingScreen
{
    Q_OBJECT
public:
    int open = 0;
    int mostOpen = 0;
    std::function<void()> whileOpen;

public slots:
    void onShowFatalErrorMessage(QString const& text)
    {
        ++open;
        mostOpen = std::max(mostOpen, open);
        fatalErrors.append(text);
        if (auto action = std::exchange(whileOpen, nullptr))
            action();
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        --open;
    }
};

} // namespace

TEST_F(ErrorReporting, FatalBoxOpensFromTheEventLoopOneAtATime)
{
    ModalScreen modal;
    InstrumentException::attach(&modal);
    InstrumentException::flushPendingFatalErrors();

    // Posting never opens the box itself, so a caller's lock is never held
    // while the box waits for the user.
    postError(short(0xA011), QStringLiteral("first"));
    EXPECT_TRUE(modal.fatalErrors.isEmpty());

    // Another thread's fatal error arrives while the first box is open: it
    // waits for that box to close.
    modal.whileOpen = [] {
        std::thread worker([] { postError(short(0xA012), QStringLiteral("second")); });
        worker.join();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal.fatalErrors.size() == 2; }, 5000));
    EXPECT_EQ(modal.mostOpen, 1);
    EXPECT_EQ(modal.fatalErrors,
        (QStringList{QStringLiteral("Error (0xa011)\nfirst\n"), QStringLiteral("Error (0xa012)\nsecond\n")}));
    InstrumentException::detach();
}

TEST_F(ErrorReporting, RotationKeepsEveryLine)
{
    const QString log = QStringLiteral("/home/Kestrune/log/Kestrune.log");
    const QString backup = QStringLiteral("/home/Kestrune/log/Kestrune.log.bak");
    root.write(backup, "stale backup\n");

    int posted = 0;
    while (root.read(backup).startsWith("stale")) {
        ASSERT_LT(posted, 5000) << "the log was never rotated";
        postError(short(0x9000 + (posted % 2)), QStringLiteral("line %1").arg(posted));
        ++posted;
    }
    const QByteArray rotated = root.read(backup);
    EXPECT_GT(rotated.size(), InstrumentException::LOG_SIZE_LIMIT);
    EXPECT_EQ(root.read(log).size(), 0);

    postError(short(0x9002), QStringLiteral("after rotation"));
    const int rotatedLines = rotated.count('\n');
    EXPECT_EQ(rotatedLines, posted);
    EXPECT_TRUE(rotated.endsWith(QStringLiteral("line %1.\n").arg(posted - 1).toUtf8()));
    EXPECT_TRUE(root.read(log).endsWith("Error(0x9002): after rotation.\n"));
}

TEST_F(ErrorReporting, UnopenableLogStillDeliversErrors)
{
    // A log folder that cannot hold a file: the open fails and is not retried.
    root.write(QStringLiteral("/home/Kestrune/logs-file"), "a file where the log folder should be\n");
    QDir(root.file(QStringLiteral("/home/Kestrune/log"))).removeRecursively();
    ASSERT_TRUE(QFile::link(root.file(QStringLiteral("/home/Kestrune/logs-file")),
                            root.file(QStringLiteral("/home/Kestrune/log"))));
    attachAndFlush();
    postError(short(0x9009), QStringLiteral("still shown"));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.errors, QStringList{QStringLiteral("Error (0x9009): still shown")});
}

static int s_damageReports = 0;

// The log is appended to as a file of its own at its name: whatever else
// stands there goes aside and is reported, and nothing a link points to is
// written or made.
TEST_F(ErrorReporting, TheLogIsAFileOfItsOwnWhateverStandsAtItsName)
{
    const QString log = root.file(QStringLiteral("/home/Kestrune/log/Kestrune.log"));
    const QString userFile = root.file(QStringLiteral("/home/user/notes.txt"));
    const QString outside = root.file(QStringLiteral("/outside/Kestrune.log"));
    // A device of the root's own: the log must never reach one of the host's.
    const QString device = Testing::rootDevice(root, Testing::MemoryDevice::NUL);
    root.write(QStringLiteral("/home/user/notes.txt"), "the user's own\n");
    struct Case
    {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"LinkToAUsersFile", [&] { ASSERT_TRUE(QFile::link(userFile, log)); }},
        {"DanglingLink", [&] { ASSERT_TRUE(QFile::link(outside, log)); }},
        {"LinkToADevice", [&] { ASSERT_TRUE(QFile::link(device, log)); }},
        {"Fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0644), 0); }},
        {"Folder", [&] { ASSERT_TRUE(QDir().mkpath(log)); }},
    };
    ViewHooks::installStoredFileDamageReporter([] { ++s_damageReports; });
    int code = 0x9001;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentException::reset();
        s_damageReports = 0;
        QDir(log + QStringLiteral(".damaged")).removeRecursively();
        QFile::remove(log + QStringLiteral(".damaged"));
        QFile::remove(log);
        c.plant();
        postError(short(code++), QStringLiteral("logged"));
        ASSERT_TRUE(QFileInfo(log).isFile() && !QFileInfo(log).isSymLink());
        EXPECT_TRUE(root.read(QStringLiteral("/home/Kestrune/log/Kestrune.log")).endsWith("logged.\n"));
        EXPECT_EQ(s_damageReports, 1);
        EXPECT_TRUE(QFileInfo(log + QStringLiteral(".damaged")).exists()
                    || QFileInfo(log + QStringLiteral(".damaged")).isSymLink());
    }
    ViewHooks::installStoredFileDamageReporter(nullptr);
    EXPECT_EQ(root.read(QStringLiteral("/home/user/notes.txt")), "the user's own\n");
    EXPECT_FALSE(QFileInfo::exists(outside));
}

TEST(ErrorTexts, CodesMapToTheirTexts)
{
    struct Case
    {
        short code;
        char const* text;
    };
    const Case cases[] = {
        {-32768, "Operation failed"},
        {-31767, "Operation busy"},
        {-31728, "Zero operation failed"},
        {-26592, "I/O operation failed"},
        // A setting refused as the card could not keep it, shown on the panel.
        {-26672, "Could not save setting: internal storage is full"},
        {-31718, "Basic shunt cannot be deleted."},
        {-22536, "Remote initialization failed"},
        {-22473, "Internal communications\nReady not received"},
        {-22462, "Measurement system reported\ninvalid configuration"},
        {-31730, "Unrecognized Error..."},
        {0, "Unrecognized Error..."},
    };
    for (Case const& c : cases)
        EXPECT_EQ(toErrorString(c.code).toStdString(), c.text) << c.code;
}

TEST(ErrorTexts, ClassComesFromBits12To14)
{
    EXPECT_EQ(errorClass(short(0x8000)), USER_ERROR);
    EXPECT_EQ(errorClass(short(0x9820)), NON_FATAL_ERROR);
    EXPECT_EQ(errorClass(short(0xA00B)), FATAL_ERROR);
    EXPECT_EQ(errorClass(short(0x2000)), FATAL_ERROR) << "bit 15 does not matter";
    EXPECT_EQ(int(errorClass(short(0xB000))), 3);
}

TEST(ErrorTexts, AssertionAndExceptionTexts)
{
    Testing::TemporaryRoot root;
    postAssert(short(0x9100), "/some/where/Widget.cpp", 42);
    EXPECT_TRUE(root.read(QStringLiteral("/home/Kestrune/log/Kestrune.log"))
                    .endsWith("Error(0x9100): Assertion error: Widget.cpp (42).\n"));
    EXPECT_EQ(exceptionText("bad", "/a/b/File.cpp", 7, "void f()"),
              QStringLiteral("Exception: bad. File.cpp, 7, void f()"));
    EXPECT_EQ(unknownExceptionText("/a/b/File.cpp", 7, "void f()"),
              QStringLiteral("Unknown exception. File.cpp, 7, void f()"));
}

#include "ErrorReportingTest.moc"
