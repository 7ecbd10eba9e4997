// The observer the view-model and command tests hang on property-change announcements.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

namespace Tallowin::Test {

/// Records the names announced to it, with their senders, and may run a hook on each; two
/// handlers of the plain event shape to bind. Owned by the test that made it; main thread.
class TRecorder : public QObject
{
    Q_OBJECT
public:
    void Changed(QObject *sender, const QString &name);
    void Handler(QObject *sender);
    void OtherHandler(QObject *sender);

    QList<QObject *> Senders;
    QStringList Names;
    /// Runs after each recorded announcement.
    std::function<void()> OnChanged;
};

} // namespace Tallowin::Test
