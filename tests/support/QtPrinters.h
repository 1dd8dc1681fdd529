#pragma once

#include <QString>

#include <ostream>

// Failure messages show Qt strings as text rather than as their bytes.
inline void PrintTo(QString const& text, std::ostream* pStream)
{
    *pStream << '"' << text.toStdString() << '"';
}
