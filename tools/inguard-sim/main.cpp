// The simulated inguard as a program: plays the far end of the guard-crossing
// link on a pseudo-terminal until it is interrupted.
#include "CalibrationScript.h"
#include "InguardSimulator.h"
#include "PseudoTerminal.h"
#include "setup/Capabilities.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <csignal>
#include <cstring>

#include <unistd.h>

using Kestrune::simulation::InguardSimulator;
using Kestrune::simulation::PseudoTerminal;

namespace {

// In the order of READING_KIND, since main() casts the index of the name to that enum. The last
// name is the default of --kind.
const QStringList s_kindNames = {QStringLiteral("single"), QStringLiteral("dual"),  QStringLiteral("extended"),
                                 QStringLiteral("timestamped"), QStringLiteral("bulk"), QStringLiteral("function")};

bool makeLink(QString const& linkPath, QString const& target)
{
    QDir().mkpath(QFileInfo(linkPath).absolutePath());
    // Only a symbolic link is replaced, such as one left by a run that was killed. Any other file
    // at the path stays, and QFile::link() then fails because the name is taken.
    if (QFileInfo(linkPath).isSymLink())
        QFile::remove(linkPath);
    return QFile::link(target, linkPath);
}

// Adjustment can be entered at either access level: the points each level
// starts at are known (a 10 V DC point), and the stores are empty.
void playDefaultAdjustmentPoints(Kestrune::simulation::CalibrationScript& calibration)
{
    const quint16 factoryFirstPoint = 1;
    const quint16 userFirstPoint = 201;
    const quint16 dcvMode = 1;
    QVector<quint16> ids;
    for (quint16 id : {factoryFirstPoint, userFirstPoint}) {
        Kestrune::InGuardMessage::ADJUST_INFO point{};
        point.pointId = id;
        point.target = 10.0;
        point.targetMinimum = 9.0;
        point.targetMaximum = 11.0;
        point.mode = dcvMode;
        std::strcpy(point.pointName, "10 V DC");
        std::strcpy(point.inputText, "Front HI-LO");
        calibration.addPoint(point);
        ids.append(id);
    }
    calibration.setPointList(ids);
}

// The customer self test: three steps measured against 1 V, each passing
// unless it is the step asked to fail.
void playDefaultSelfTest(Kestrune::simulation::CalibrationScript& calibration, quint16 failingStep)
{
    const QVector<quint16> ids = {1, 2, 3};
    for (quint16 id : ids) {
        Kestrune::InGuardMessage::SELF_TEST_POINT_INFO info{};
        info.nominalValue = 1.0;
        info.lowLimit = 0.999;
        info.highLimit = 1.001;
        info.stepId = id;
        // 0 stands for no neighbour: step 1 gets previous 0 and next 2, step 3 gets previous 2 and
        // next 0.
        info.previousStepId = id > ids.first() ? quint16(id - 1) : 0;
        info.nextStepId = id < ids.last() ? quint16(id + 1) : 0;
        std::strcpy(info.description, "Reference 1 V");
        // The failing step reports 1.002, above the high limit of 1.001, and 0 instead of 1 in its
        // last field. The option's default of 0 matches no id, so all three steps pass.
        const bool fails = id == failingStep;
        calibration.addSelfTestStep(info, {fails ? 1.002 : 1.0, fails ? 200.0 : 0.0, quint8(fails ? 0 : 1)});
    }
    calibration.setSelfTestSteps(ids);
}

} // namespace

int main(int argc, char** argv)
{
    // No event loop is run: the main thread blocks in sigwait() below while the simulator works on
    // its own thread.
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated inguard processor on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Make a symbolic link to the terminal at <path>."),
                                  QStringLiteral("path"));
    const QCommandLineOption kind(QStringLiteral("kind"),
                                  QStringLiteral("Reading kind: %1.").arg(s_kindNames.join(QStringLiteral(", "))),
                                  QStringLiteral("kind"), s_kindNames.last());
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Readings per second (0: none)."),
                                  QStringLiteral("hertz"), QStringLiteral("10"));
    const QCommandLineOption value(QStringLiteral("value"),
                                   QStringLiteral("The applied signal (default: a value inside the range in use)."),
                                   QStringLiteral("value"));
    const QCommandLineOption second(QStringLiteral("second"), QStringLiteral("The second reading of dual kinds."),
                                    QStringLiteral("value"), QStringLiteral("0.0"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Model number answered: 1 or 2."),
                                   QStringLiteral("number"), QStringLiteral("2"));
    const QCommandLineOption failingStep(QStringLiteral("failing-step"),
                                         QStringLiteral("Self-test step (1 to 3) whose result fails."),
                                         QStringLiteral("id"), QStringLiteral("0"));
    parser.addOptions({link, kind, rate, value, second, model, failingStep});
    parser.process(application);

    const int kindIndex = s_kindNames.indexOf(parser.value(kind));
    const double hertz = parser.value(rate).toDouble();
    // Written as a negated range so that a NaN is refused too. The upper bound of 1e6 keeps the
    // interval computed below at 1 microsecond or more; it would otherwise truncate to zero, which
    // means no rate limit.
    if (kindIndex < 0 || !(hertz >= 0.0 && hertz <= 1e6)) {
        QTextStream(stderr) << "inguard-sim: bad --kind or --rate\n";
        return 2;
    }

    // Declared before the simulator, so it is destroyed after it: the simulator only borrows the
    // master descriptor.
    PseudoTerminal terminal;
    if (!terminal.isOpen()) {
        QTextStream(stderr) << "inguard-sim: no pseudo-terminal available\n";
        return 1;
    }
    const QString linkPath = parser.value(link);
    if (!linkPath.isEmpty() && !makeLink(linkPath, terminal.slavePath())) {
        QTextStream(stderr) << "inguard-sim: cannot make the link " << linkPath << "\n";
        return 1;
    }

    // Wait for the end signal synchronously in this thread.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    // Blocked before start() so that the simulator's thread inherits the mask. In a thread that
    // left these signals unblocked, their default action would end the process before the link is
    // removed. One that arrives before sigwait() stays pending until then.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    // The instrument's ranges, which the simulator reads in, depend on its model.
    const quint16 modelNumber = quint16(parser.value(model).toUShort());
    Kestrune::Capabilities capabilities;
    // Every number other than 2 selects the ranges of the second model here.
    capabilities.setModelNumberAsEnumeration(modelNumber == 2 ? Kestrune::Capabilities::MODEL_6170A
                                                              : Kestrune::Capabilities::MODEL_6130A);
    // Points at a local object, so it has to be set before the simulator starts and cleared only
    // after it has stopped.
    Quarl::Singleton<Kestrune::Capabilities>::m_pInstance = &capabilities;

    InguardSimulator simulator(terminal.master());
    simulator.setModelNumber(modelNumber);
    simulator.setReadingKind(InguardSimulator::READING_KIND(kindIndex));
    // Without --value no signal is applied and --second has no effect.
    if (parser.isSet(value))
        simulator.setReadingValues(parser.value(value).toDouble(), parser.value(second).toDouble());
    // The default of 10 readings per second gives 100000 microseconds. A rate of 0 must skip the
    // division, and streaming is then switched off below.
    if (hertz > 0.0)
        simulator.setReadingInterval(std::chrono::microseconds(qint64(1e6 / hertz)));
    simulator.setStreaming(hertz > 0.0);
    Kestrune::simulation::CalibrationScript calibration(simulator);
    playDefaultAdjustmentPoints(calibration);
    playDefaultSelfTest(calibration, quint16(parser.value(failingStep).toUShort()));
    // Once the instrument has left the line there is nobody to answer: the
    // simulator ends as if asked to (a hang-up), also when the instrument
    // was killed and so never stopped it.
    terminal.closeSlave();
    // SIGHUP is blocked in this process, so it stays pending until sigwait() takes it, and the end
    // runs through the same cleanup as an interrupt.
    simulator.setPeerGoneHandler([] { ::kill(::getpid(), SIGHUP); });
    simulator.start();

    // Printed after start(), so whoever reads the path finds the simulator already started.
    // Qt::endl flushes, which a reader on a pipe needs, as the process blocks right after.
    QTextStream(stdout) << terminal.slavePath() << Qt::endl;

    int received = 0;
    // Which of the three signals came makes no difference, so `received` is not looked at.
    sigwait(&endSignals, &received);
    // Comes before the capabilities pointer is cleared, because the simulator reads its ranges
    // through it.
    simulator.stop();
    Quarl::Singleton<Kestrune::Capabilities>::m_pInstance = nullptr;
    if (!linkPath.isEmpty())
        QFile::remove(linkPath);
    return 0;
}
