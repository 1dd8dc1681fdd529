#include "ThreadHandOver.h"

#include "QueuedType.h"

#include <QEvent>

#ifdef KESTRUNE_THREAD_SANITIZER
// Qt's hooks around every signal emission. Qt declares them privately; its
// own test library mirrors the declaration as it is here.
struct QSignalSpyCallbackSet
{
    using BeginCallback = void (*)(QObject* caller, int signalOrMethodIndex, void** argv);
    using EndCallback = void (*)(QObject* caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbacks);
#endif

namespace Kestrune {

namespace {

const char s_queuedSignalKey = 0;

#ifdef KESTRUNE_THREAD_SANITIZER
// Before the emission for what the emitting thread did; after it for the
// arguments Qt copied into the events it queued.
void announceEmission(QObject*, int, void**)
{
    annotateHappensBefore(&s_queuedSignalKey);
}

void announceEmitted(QObject*, int)
{
    annotateHappensBefore(&s_queuedSignalKey);
}
#endif

} // namespace

void watchQueuedSignals()
{
#ifdef KESTRUNE_THREAD_SANITIZER
    static QSignalSpyCallbackSet callbacks{&announceEmission, nullptr, &announceEmitted, nullptr};
    qt_register_signal_spy_callbacks(&callbacks);
#endif
}

void announceQueuedCopy()
{
    annotateHappensBefore(&s_queuedSignalKey);
}

void acknowledgeDelivery(QEvent* event)
{
    annotateHappensAfter(event);
    if (event->type() == QEvent::MetaCall)
        annotateHappensAfter(&s_queuedSignalKey);
}

} // namespace Kestrune
