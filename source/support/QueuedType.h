#pragma once

// The types that queued signals carry from one thread to another.
//
// Qt copies a queued signal's arguments into the event it posts after the
// emission was told to ThreadSanitizer (watchQueuedSignals) and before the
// receiving thread may deliver the event, with no hook in between. The copy
// of a type of ours is compiled into our code, so the sanitizer sees it and
// takes the slot's read of it for a race. A type declared here copies itself
// through a constructor that tells the sanitizer of the hand-over; without
// the sanitizer this is Q_DECLARE_METATYPE.

#include "ThreadHandOver.h"

#include <QMetaObject>
#include <QMetaType>

namespace Kestrune {

// What this thread did, up to the copy of a queued signal's argument, is seen
// by the slots its queued signals reach.
void announceQueuedCopy();

namespace Detail {

template <typename T>
void* constructAnnounced(void* where, const void* copy)
{
    void* made = QtMetaTypePrivate::QMetaTypeFunctionHelper<T>::Construct(where, copy);
    announceQueuedCopy();
    return made;
}

// As Qt registers a type under a name, with the announcing copy; a name
// already registered keeps its type.
template <typename T>
int registerAnnounced(QByteArray const& name, bool isDeclared)
{
    QMetaType::TypeFlags flags(QtPrivate::QMetaTypeTypeFlags<T>::Flags);
    if (isDeclared)
        flags |= QMetaType::WasDeclaredAsMetaType;
    return QMetaType::registerNormalizedType(QMetaObject::normalizedType(name.constData()),
                                             QtMetaTypePrivate::QMetaTypeFunctionHelper<T>::Destruct,
                                             &constructAnnounced<T>, int(sizeof(T)), flags,
                                             QtPrivate::MetaObjectForType<T>::value());
}

// Qt's own containers, which Qt registers by itself, once it knows their
// element, under the template's name around the element's: QVector<ushort>
// for a QVector<quint16>.
template <typename T>
struct QtContainer
{
    static constexpr bool isRegisteredByQt = false;
};

#define KESTRUNE_QT_CONTAINER(TEMPLATE)                                                                                \
    template <typename Element>                                                                                        \
    struct QtContainer<TEMPLATE<Element>>                                                                              \
    {                                                                                                                  \
        static constexpr bool isRegisteredByQt = QMetaTypeId2<Element>::Defined;                                       \
        static QByteArray name()                                                                                       \
        {                                                                                                              \
            const QByteArray element = QMetaType::typeName(qMetaTypeId<Element>());                                    \
            return #TEMPLATE "<" + element + (element.endsWith('>') ? " >" : ">");                                     \
        }                                                                                                              \
    };
QT_FOR_EACH_AUTOMATIC_TEMPLATE_1ARG(KESTRUNE_QT_CONTAINER)
#undef KESTRUNE_QT_CONTAINER

// Under the sanitizer a type Qt registers by itself under a name of its own
// making (an enum of Q_ENUM, one of Qt's containers) is registered here under
// that name, with the announcing copy, before anything else asks Qt for it.
template <typename T>
void registerQtsOwnAnnounced()
{
#ifdef KESTRUNE_THREAD_SANITIZER
    if constexpr (QtPrivate::IsQEnumHelper<T>::Value)
        registerAnnounced<T>(QByteArray(qt_getEnumMetaObject(T())->className()) + "::" + qt_getEnumName(T()), true);
    else if constexpr (QtContainer<T>::isRegisteredByQt)
        registerAnnounced<T>(QtContainer<T>::name(), true);
#endif
}

} // namespace Detail

// qRegisterMetaType for a type a queued signal carries, under its own name.
template <typename T>
int registerQueuedType()
{
    static_assert(QMetaTypeId2<T>::Defined, "a type registered by its own name is declared");
    Detail::registerQtsOwnAnnounced<T>();
    return qMetaTypeId<T>();
}

// qRegisterMetaType for a type a queued signal carries, also under `name`;
// under the sanitizer a type known by that name alone copies itself through
// the announcing constructor too.
template <typename T>
int registerQueuedType(const char* name)
{
    Detail::registerQtsOwnAnnounced<T>();
#ifdef KESTRUNE_THREAD_SANITIZER
    if constexpr (!QMetaTypeId2<T>::Defined)
        return Detail::registerAnnounced<T>(name, false);
#endif
    return qRegisterMetaType<T>(name);
}

} // namespace Kestrune

// Q_DECLARE_METATYPE for a type a queued signal carries. Written with the
// type's full name, which is also the name Qt gives an enum of Q_ENUM.
#ifdef KESTRUNE_THREAD_SANITIZER
#define KESTRUNE_DECLARE_QUEUED_TYPE(TYPE)                                                                             \
    QT_BEGIN_NAMESPACE                                                                                                 \
    template <>                                                                                                        \
    struct QMetaTypeId<TYPE>                                                                                           \
    {                                                                                                                  \
        enum { Defined = 1 };                                                                                          \
        static int qt_metatype_id()                                                                                    \
        {                                                                                                              \
            static QBasicAtomicInt s_id = Q_BASIC_ATOMIC_INITIALIZER(0);                                               \
            if (const int id = s_id.loadAcquire())                                                                     \
                return id;                                                                                             \
            const int id = ::Kestrune::Detail::registerAnnounced<TYPE>(#TYPE, true);                                   \
            s_id.storeRelease(id);                                                                                     \
            return id;                                                                                                 \
        }                                                                                                              \
    };                                                                                                                 \
    QT_END_NAMESPACE
#else
#define KESTRUNE_DECLARE_QUEUED_TYPE(TYPE) Q_DECLARE_METATYPE(TYPE)
#endif
