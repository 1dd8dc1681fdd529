#pragma once

#include <QDebug>
#include <QString>
#include <typeinfo>

namespace Quarl {

// Holder of the one instance of each long-lived manager. main() creates and
// deletes the instances before and after every other thread runs, so the
// pointer needs no lock.
template <class T>
class Singleton
{
public:
    virtual ~Singleton() = default;

    static T* instance()
    {
        if (m_pInstance == nullptr) {
            QString name = QString::fromLatin1(typeid(T).name());
            if (name.startsWith(QLatin1Char('*')))
                name.remove(0, 1);
            qWarning().noquote() << name << "not instantiated!";
        }
        return m_pInstance;
    }

    inline static T* m_pInstance = nullptr;
};

} // namespace Quarl
