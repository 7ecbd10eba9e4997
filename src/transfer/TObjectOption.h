// One object of a transfer: the schema item in the source model, the clone the destination
// object is made from, and whether its structure and its rows go across.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"

#include <memory>

namespace Tallowin {

/// One object to transfer. Source is not owned; Dest is its clone (CloneObject), owned, so a
/// caller may edit it (drop indexes, triggers, constraints) without touching the source model.
/// Owned by the options' object list; main thread.
class TObjectOption : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(bool IncludeStructure READ IncludeStructure WRITE SetIncludeStructure)
    Q_PROPERTY(bool IncludeData READ IncludeData WRITE SetIncludeData)

public:
    Q_INVOKABLE explicit TObjectOption(QObject *parent = nullptr);
    ~TObjectOption() override;

    QObject *Source() const { return FSource; }
    /// A different value frees the old clone and, when not null, clones the new one; the same
    /// value does nothing.
    void SetSource(QObject *value);
    /// The clone of Source; null without one.
    QObject *Dest() const { return FDest.get(); }
    /// Create the object.
    bool IncludeStructure() const { return FIncludeStructure; }
    void SetIncludeStructure(bool value);
    /// Copy its rows.
    bool IncludeData() const { return FIncludeData; }
    void SetIncludeData(bool value);

private:
    QObject *FSource = nullptr;
    std::unique_ptr<QObject> FDest;
    bool FIncludeStructure = true;
    bool FIncludeData = true;
};

/// The object options of a run, in transfer order; owns them.
class TObjectOptionList : public TQeltObjectList<TObjectOption>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TObjectOptionList(QObject *parent = nullptr) : TQeltObjectList<TObjectOption>(parent) {}
};

/// The name a skipped object is reported by: a schema item's name, else its class name.
QString MigrationObjectName(const QObject *object);

} // namespace Tallowin
