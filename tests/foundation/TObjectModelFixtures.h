// Small published-property classes shared by the object-model tests.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "foundation/TRtti.h"

#include <QDateTime>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

namespace Tallowin::Test {

/// An observable item with one property of each supported kind; the setters announce changes.
class TFixtureItem : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(TKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(QStringList Tags READ Tags WRITE SetTags)
    Q_PROPERTY(QDateTime Stamp READ Stamp WRITE SetStamp)
    Q_PROPERTY(QVariant Extra READ Extra WRITE SetExtra)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(int Computed READ Computed)
public:
    enum class TKind { Plain, Special };
    Q_ENUM(TKind)

    Q_INVOKABLE explicit TFixtureItem(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    QString Name() const { return FName; }
    void SetName(const QString &value) { Set(FName, value, QStringLiteral("Name")); }
    int Size() const { return FSize; }
    void SetSize(int value) { Set(FSize, value, QStringLiteral("Size")); }
    double Ratio() const { return FRatio; }
    void SetRatio(double value) { Set(FRatio, value, QStringLiteral("Ratio")); }
    TKind Kind() const { return FKind; }
    void SetKind(TKind value) { Set(FKind, value, QStringLiteral("Kind")); }
    QStringList Tags() const { return FTags; }
    void SetTags(const QStringList &value) { Set(FTags, value, QStringLiteral("Tags")); }
    QDateTime Stamp() const { return FStamp; }
    void SetStamp(const QDateTime &value) { Set(FStamp, value, QStringLiteral("Stamp")); }
    QVariant Extra() const { return FExtra; }
    void SetExtra(const QVariant &value) { Set(FExtra, value, QStringLiteral("Extra")); }
    qint64 Big() const { return FBig; }
    void SetBig(qint64 value) { Set(FBig, value, QStringLiteral("Big")); }
    int Computed() const { return ++FComputedReads; }

private:
    template <class V> void Set(V &field, const V &value, const QString &name)
    {
        if (field == value)
            return;
        field = value;
        NotifyPropertyChanged(name);
    }

    QString FName;
    int FSize = 0;
    double FRatio = 0;
    TKind FKind = TKind::Plain;
    QStringList FTags;
    QDateTime FStamp;
    QVariant FExtra;
    qint64 FBig = 0;
    mutable int FComputedReads = 0;
};

/// A descendant with one more property.
class TFixtureDerivedItem : public TFixtureItem
{
    Q_OBJECT
    Q_PROPERTY(QString Note READ Note WRITE SetNote)
public:
    Q_INVOKABLE explicit TFixtureDerivedItem(QObject *parent = nullptr) : TFixtureItem(parent) {}
    QString Note() const { return FNote; }
    void SetNote(const QString &value) { FNote = value; }

private:
    QString FNote;
};

/// The typed list of fixture items, as code that uses lists declares them.
class TFixtureItemList : public TQeltObjectList<TFixtureItem>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFixtureItemList(QObject *parent = nullptr) : TQeltObjectList<TFixtureItem>(parent) {}
    explicit TFixtureItemList(bool ownsObjects) : TQeltObjectList<TFixtureItem>(ownsObjects) {}
};

/// An object with an owned nested object and an owned list; its setters copy what they are given.
class TFixtureOwner : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(Tallowin::Test::TFixtureItem *Detail READ Detail WRITE SetDetail)
    Q_PROPERTY(Tallowin::Test::TFixtureItemList *Items READ Items WRITE SetItems)
public:
    Q_INVOKABLE explicit TFixtureOwner(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    QString Title() const { return FTitle; }
    void SetTitle(const QString &value) { FTitle = value; }
    TFixtureItem *Detail() const { return FDetail.get(); }
    void SetDetail(TFixtureItem *value)
    {
        if (value && value != FDetail.get())
            CopyPublishedProperties(*value, *FDetail);
    }
    TFixtureItemList *Items() const { return FItems.get(); }
    void SetItems(TFixtureItemList *value)
    {
        if (value && value != FItems.get())
            CopyPublishedProperties(*value, *FItems);
    }

private:
    QString FTitle;
    // Owned.
    std::unique_ptr<TFixtureItem> FDetail = std::make_unique<TFixtureItem>();
    // Owned.
    std::unique_ptr<TFixtureItemList> FItems = std::make_unique<TFixtureItemList>();
};

/// A plain reference: the object property refers to an object someone else owns.
class TFixtureLink : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *Target READ Target WRITE SetTarget)
public:
    Q_INVOKABLE explicit TFixtureLink(QObject *parent = nullptr) : QObject(parent) {}
    QObject *Target() const { return FTarget; }
    void SetTarget(QObject *value) { FTarget = value; }

private:
    QObject *FTarget = nullptr;
};

/// A property of a type the helpers do not handle.
class TFixtureUnsupported : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Before READ Before WRITE SetBefore)
    Q_PROPERTY(QPoint Position READ Position WRITE SetPosition)
public:
    Q_INVOKABLE explicit TFixtureUnsupported(QObject *parent = nullptr) : QObject(parent) {}
    int Before() const { return FBefore; }
    void SetBefore(int value) { FBefore = value; }
    QPoint Position() const { return FPosition; }
    void SetPosition(const QPoint &value) { FPosition = value; }

private:
    int FBefore = 0;
    QPoint FPosition;
};

/// The messages of the exception that action throws, outermost first, following nested
/// exceptions; empty when nothing is thrown.
QStringList ExceptionChain(const std::function<void()> &action);

} // namespace Tallowin::Test
