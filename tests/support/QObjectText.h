// How QTest writes a QObject pointer in a failed comparison: its class, object name and address.
// GCC finds QDebug's operator for QObject pointers on its own; clang needs the specialisation.
#pragma once

#include <QObject>
#include <QTest>

namespace QTest {

template <> inline char *toString(QObject *const &object)
{
    if (!object)
        return qstrdup("nullptr");
    const QByteArray text = QByteArray(object->metaObject()->className()) + '(' + object->objectName().toUtf8() +
                            ", 0x" + QByteArray::number(quintptr(object), 16) + ')';
    return qstrdup(text.constData());
}

} // namespace QTest
