// What the window benchmarks measure with: the longest gap of a 5 ms main-thread timer, the
// paints of a widget, and the machine's load average; and the platform they run on.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>

namespace Tallowin::Bench {

/// The longest time between two ticks of a 5 ms timer while it runs.
class TGapWatch
{
public:
    TGapWatch()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            FLongest = std::max(FLongest, FSinceTick.nsecsElapsed() / 1e6);
            FSinceTick.restart();
        });
    }

    void Start()
    {
        FLongest = 0;
        FSinceTick.start();
        FTimer.start();
    }
    double Stop()
    {
        FLongest = std::max(FLongest, FSinceTick.nsecsElapsed() / 1e6);
        FTimer.stop();
        return FLongest;
    }

private:
    QTimer FTimer;
    QElapsedTimer FSinceTick;
    double FLongest = 0;
};

/// Notes paints of the widgets it filters (Painted is reset by its user).
class TPaintWatch : public QObject
{
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            Painted = true;
        return QObject::eventFilter(watched, event);
    }
};

/// Window benchmarks run offscreen unless a platform was chosen; before the application exists.
inline void ChooseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

/// The three load averages of /proc/loadavg, empty when it cannot be read.
inline QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

} // namespace Tallowin::Bench
