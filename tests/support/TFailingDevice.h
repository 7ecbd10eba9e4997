// A write-only device that takes a given number of bytes and then fails, for the tests of
// writers that must report a failing stream.
#pragma once

#include <QByteArray>
#include <QIODevice>

namespace Tallowin::Test {

/// Accepts writes while they stay within Limit bytes in all; a write that would pass it fails
/// whole with "disk full". Written holds what was accepted. Open for writing from the start.
class TFailingDevice : public QIODevice
{
public:
    explicit TFailingDevice(qint64 limit) : FLimit(limit) { open(QIODevice::WriteOnly); }
    QByteArray Written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (Written.size() + size > FLimit) {
            setErrorString(QStringLiteral("disk full"));
            return -1;
        }
        Written.append(data, size);
        return size;
    }

private:
    qint64 FLimit;
};

} // namespace Tallowin::Test
