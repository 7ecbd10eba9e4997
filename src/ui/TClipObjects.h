// The copied-schema-objects clipboard content: the items' texts and the database they came from.
#pragma once

#include <QObject>
#include <QStringList>

namespace Tallowin {

/// Items (texts of the copied objects) and DatabaseAlias, published so that the clipboard
/// helpers write and read it through its properties. Owned by its creator; main thread.
class TClipObjects : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QString DatabaseAlias READ DatabaseAlias WRITE SetDatabaseAlias)
public:
    Q_INVOKABLE explicit TClipObjects(QObject *parent = nullptr) : QObject(parent) {}

    QStringList Items() const { return FItems; }
    void SetItems(const QStringList &value) { FItems = value; }
    QString DatabaseAlias() const { return FDatabaseAlias; }
    void SetDatabaseAlias(const QString &value) { FDatabaseAlias = value; }

private:
    QStringList FItems;
    QString FDatabaseAlias;
};

} // namespace Tallowin
