/*
 * Stores sender and name at the same index of two lists; the hook, if set, already sees both.
 */
#include "TRecorder.h"

namespace Tallowin::Test {

void TRecorder::Changed(QObject *sender, const QString &name)
{
    Senders << sender;
    Names << name;
    if (OnChanged)
        OnChanged();
}

void TRecorder::Handler(QObject *sender)
{
    Q_UNUSED(sender);
}

void TRecorder::OtherHandler(QObject *sender)
{
    Q_UNUSED(sender);
}

} // namespace Tallowin::Test
