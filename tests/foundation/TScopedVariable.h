// Sets or removes an environment variable for the length of a scope (tests only).
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Tallowin::Test {

/// Sets the variable (or removes it for a null value) and restores the old state when it goes.
class TScopedVariable
{
public:
    TScopedVariable(const char *name, const QString &value)
        : FName(name), FHadValue(qEnvironmentVariableIsSet(name)), FOldValue(qgetenv(name))
    {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value.toLocal8Bit());
        }
    }
    ~TScopedVariable()
    {
        if (FHadValue) {
            qputenv(FName, FOldValue);
        } else {
            qunsetenv(FName);
        }
    }
    TScopedVariable(const TScopedVariable &) = delete;
    TScopedVariable &operator=(const TScopedVariable &) = delete;

private:
    const char *FName;
    bool FHadValue;
    QByteArray FOldValue;
};

} // namespace Tallowin::Test
