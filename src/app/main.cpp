// The composition root: start-up in a fixed order, then the event loop, then shut-down.

#include "foundation/TLogging.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    using namespace Tallowin;
    QApplication app(argc, argv);
    TLogging::Log(QStringLiteral("dpr start"));
    TLogging::Log(QStringLiteral("Program stopping normally"));
    return 0;
}
