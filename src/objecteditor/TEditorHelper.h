// Components attached to the object an editor shows: they follow the buffer, binding their
// controls to each new source and removing the bindings from the old one.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Tallowin {

/// A component that follows one object. Owned by its QObject parent (an editor helper); main thread.
/// The editor helper sets every owned helper's Source to null before they are destroyed, so a
/// descendant's DetachSource always runs while the descendant is whole.
class TEditorHelper : public QObject
{
    Q_OBJECT
public:
    explicit TEditorHelper(QObject *parent = nullptr) : QObject(parent) {}
    ~TEditorHelper() override;

    QObject *Source() const { return FSource; }
    /// Nothing when unchanged; else DetachSource, store, AttachSource.
    virtual void SetSource(QObject *value);

protected:
    /// Called after a new (possibly null) source was stored; nothing here.
    virtual void AttachSource() {}
    /// Called before the source is replaced; nothing here.
    virtual void DetachSource() {}

private:
    QPointer<QObject> FSource;
};

/// The helper of one property row: it knows the edited property's name.
class TPropertyEditorHelper : public TEditorHelper
{
    Q_OBJECT
public:
    explicit TPropertyEditorHelper(QObject *parent = nullptr) : TEditorHelper(parent) {}

    const QString &PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString &value) { FPropertyName = value; }

    /// Raises an assertion failure for a non-null source while PropertyName is empty.
    void SetSource(QObject *value) override;

private:
    QString FPropertyName;
};

} // namespace Tallowin
