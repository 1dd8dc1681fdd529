// Types that queued signals carry to another thread. In the thread
// sanitizer's build Qt's copy of an argument, made after the emission was
// announced, is a reported race with the slot's read of it unless the type
// copies itself through the announcing constructor.
#include "QueuedType.h"

#include "support/Deadline.h"

#include <QObject>
#include <QThread>
#include <QVector>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace QueuedTypeTesting {

struct Point
{
    int x = 0;
    std::string name;
};

enum class Plain { NONE, SOME };

class Sender : public QObject
{
    Q_OBJECT
public:
    enum Kind { FIRST, SECOND, THIRD };
    Q_ENUM(Kind)

signals:
    void pointChanged(QueuedTypeTesting::Point point);
    void plainChanged(QueuedTypeTesting::Plain plain);
    void kindChanged(QueuedTypeTesting::Sender::Kind kind);
    void idsChanged(QVector<quint16> ids);
};

} // namespace QueuedTypeTesting

KESTRUNE_DECLARE_QUEUED_TYPE(QueuedTypeTesting::Point)

namespace {

using namespace QueuedTypeTesting;

TEST(QueuedType, EachNameOfATypeIsOneTypeWithQtsOwnNameForAnEnumOfQEnum)
{
    const int point = Kestrune::registerQueuedType<Point>("Point");
    EXPECT_EQ(point, qMetaTypeId<Point>());
    EXPECT_EQ(QMetaType::type("QueuedTypeTesting::Point"), point);
    EXPECT_EQ(QMetaType::type("Point"), point);

    const int kind = Kestrune::registerQueuedType<Sender::Kind>("Sender::Kind");
    EXPECT_EQ(kind, qMetaTypeId<Sender::Kind>());
    EXPECT_EQ(QMetaType::type("QueuedTypeTesting::Sender::Kind"), kind);
    EXPECT_TRUE(QMetaType::typeFlags(kind).testFlag(QMetaType::IsEnumeration));
    EXPECT_EQ(QMetaType::metaObjectForType(kind), &Sender::staticMetaObject);

    const int plain = Kestrune::registerQueuedType<Plain>("QueuedTypeTesting::Plain");
    EXPECT_EQ(QMetaType::type("QueuedTypeTesting::Plain"), plain);
    EXPECT_EQ(QMetaType::sizeOf(plain), int(sizeof(Plain)));
}

// What the receiver's thread has taken, counted as it takes it.
class Taken
{
public:
    void add(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += text;
        ++m_count;
        m_changed.notify_all();
    }

    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS),
                                  [&] { return m_count >= count; });
    }

    std::string text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_text;
    int m_count = 0;
};

// Every kind of type arrives whole on the receiver's thread. Each emission is
// held by a direct slot, which runs after Qt has queued its copy, until the
// receiver has read the copy: the read comes before the emission ends, so in
// the sanitizer's build only the copy's own announcement orders the two, and
// a type Qt copies unannounced stops this test. Qt finds a type not declared
// (Plain) by the name the signal spells; it registers its own containers by
// itself, under a name of its making.
TEST(QueuedType, ArgumentsArriveWholeOnTheReceiversThread)
{
    Kestrune::registerQueuedType<Point>();
    Kestrune::registerQueuedType<Sender::Kind>();
    Kestrune::registerQueuedType<Plain>("QueuedTypeTesting::Plain");
    Kestrune::registerQueuedType<QVector<quint16>>("QVector<quint16>");
    QThread thread;
    Kestrune::announceThreadEnd(&thread);
    QObject receiver;
    receiver.moveToThread(&thread);
    thread.start();

    Sender sender;
    Taken taken;
    int emitted = 0;
    bool isEveryOneTaken = true;
    const auto holdUntilTaken = [&] { isEveryOneTaken = taken.waitFor(++emitted) && isEveryOneTaken; };
    QObject::connect(&sender, &Sender::pointChanged, &receiver,
                     [&](Point const& point) { taken.add(point.name + std::to_string(point.x) + ' '); });
    QObject::connect(&sender, &Sender::kindChanged, &receiver,
                     [&](Sender::Kind kind) { taken.add(std::to_string(int(kind)) + ' '); });
    QObject::connect(&sender, &Sender::plainChanged, &receiver,
                     [&](Plain plain) { taken.add(plain == Plain::SOME ? "some" : "none"); });
    QObject::connect(&sender, &Sender::idsChanged, &receiver, [&](QVector<quint16> const& ids) {
        std::string text;
        for (const quint16 id : ids)
            text += ' ' + std::to_string(id);
        taken.add(text);
    });
    QObject::connect(&sender, &Sender::pointChanged, &sender, holdUntilTaken, Qt::DirectConnection);
    QObject::connect(&sender, &Sender::kindChanged, &sender, holdUntilTaken, Qt::DirectConnection);
    QObject::connect(&sender, &Sender::plainChanged, &sender, holdUntilTaken, Qt::DirectConnection);
    QObject::connect(&sender, &Sender::idsChanged, &sender, holdUntilTaken, Qt::DirectConnection);

    for (int i = 0; i < 3; ++i)
        emit sender.pointChanged(Point{i, std::string(40, char('a' + i))});
    emit sender.kindChanged(Sender::THIRD);
    emit sender.plainChanged(Plain::SOME);
    emit sender.idsChanged({7, 300, 65535});

    EXPECT_TRUE(isEveryOneTaken);
    Kestrune::joinThread(&thread);
    EXPECT_EQ(taken.text(),
              std::string(40, 'a') + "0 " + std::string(40, 'b') + "1 " + std::string(40, 'c') + "2 2 some 7 300 65535");
}

} // namespace

#include "QueuedTypeTest.moc"
