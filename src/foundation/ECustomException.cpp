/*
 * Holds the message both as text and as UTF-8, and the parameters as two lists in which equal
 * indexes belong together, so each change has to touch both halves of a pair.
 */
#include "ECustomException.h"

namespace Tallowin {

ECustomException::ECustomException(const QString &msg) : FMessage(msg), FWhat(msg.toUtf8()) {}

void ECustomException::SetMessage(const QString &msg)
{
    FMessage = msg;
    // what() hands out a pointer into these bytes, so they are stored rather than converted on
    // demand; a pointer obtained before this assignment must not be used after it.
    FWhat = msg.toUtf8();
}

namespace {

qsizetype IndexOfName(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString ECustomException::GetParam(const QString &name) const
{
    const qsizetype index = IndexOfName(FNames, name);
    return index < 0 ? QString() : FValues.at(index);
}

void ECustomException::SetParam(const QString &name, const QString &value)
{
    const qsizetype index = IndexOfName(FNames, name);
    if (index >= 0) {
        FValues[index] = value;
        return;
    }
    FNames.append(name);
    FValues.append(value);
}

void ECustomException::AddDataFields(QStringList &dataFields) const
{
    for (qsizetype i = 0; i < FNames.size(); ++i)
        dataFields.append(FNames.at(i) + QLatin1Char('=') + FValues.at(i));
}

const char *ECustomException::what() const noexcept
{
    return FWhat.constData();
}

} // namespace Tallowin
