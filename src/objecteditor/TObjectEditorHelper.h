// The state of one built object editor: its pages and labels, the model it was built from and
// the buffer the controls are bound to, with the apply, cancel and reset life cycle.
#pragma once

#include "foundation/TEvent.h"
#include "objecteditor/IObjectEditorContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace Tallowin {

class TObjectViewModel;

/// Changes are applied (Sender: the editor helper, Source, Target: the buffer).
class TApplyChangesEvent : public TEvent<TApplyChangesEvent, void, QObject *, QObject *>
{
public:
    using TEvent::TEvent;
};

/// One built editor. Owned by the container it was built in; main thread.
///
/// Buffer life cycle:
///   built, no source   -> Buffer is a fresh object of SourceClass (owned)
///   Source set         -> Buffer is a copy of the source (owned) when Buffered, else the source
///   edits              -> change Buffer; each property change runs UpdateButtons
///   Apply / Ok         -> the source takes the buffer's values, then a fresh copy is loaded
///   Cancel             -> the buffer takes the source's values back
/// Invariants: 1. FOwnedBuffer is null or equals FBuffer. 2. A shared source is never freed.
/// 3. Every owned TEditorHelper follows FBuffer as its Source.
class TObjectEditorHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *Source READ Source WRITE SetSource)
    Q_PROPERTY(QObject *Buffer READ Buffer WRITE SetBuffer)
    Q_PROPERTY(Tallowin::TApplyChangesEvent BeforeApplyChanges READ BeforeApplyChanges WRITE SetBeforeApplyChanges)
    Q_PROPERTY(Tallowin::TApplyChangesEvent OnApplyChanges READ OnApplyChanges WRITE SetOnApplyChanges)
    Q_PROPERTY(Tallowin::TApplyChangesEvent AfterApplyChanges READ AfterApplyChanges WRITE SetAfterApplyChanges)
    Q_PROPERTY(Tallowin::TNotifyEvent OnBufferChange READ OnBufferChange WRITE SetOnBufferChange)
    Q_PROPERTY(Tallowin::TNotifyEvent OnCancelChanges READ OnCancelChanges WRITE SetOnCancelChanges)
public:
    explicit TObjectEditorHelper(QObject *parent = nullptr);
    ~TObjectEditorHelper() override;

    QObject *Source() const { return FSource; }
    /// Asserts SourceClass and that a non-null value is an instance of it; then releases the
    /// buffer, stores the source, loads the buffer and runs UpdateButtons.
    void SetSource(QObject *value);
    QObject *Buffer() const { return FBuffer; }
    /// Moves every owned TEditorHelper and the change observation to the new buffer, then raises
    /// OnBufferChange. A buffer given here is not owned.
    void SetBuffer(QObject *value);
    const TApplyChangesEvent &BeforeApplyChanges() const { return FBeforeApplyChanges; }
    void SetBeforeApplyChanges(const TApplyChangesEvent &value) { FBeforeApplyChanges = value; }
    const TApplyChangesEvent &OnApplyChanges() const { return FOnApplyChanges; }
    void SetOnApplyChanges(const TApplyChangesEvent &value) { FOnApplyChanges = value; }
    const TApplyChangesEvent &AfterApplyChanges() const { return FAfterApplyChanges; }
    void SetAfterApplyChanges(const TApplyChangesEvent &value) { FAfterApplyChanges = value; }
    const TNotifyEvent &OnBufferChange() const { return FOnBufferChange; }
    void SetOnBufferChange(const TNotifyEvent &value) { FOnBufferChange = value; }
    const TNotifyEvent &OnCancelChanges() const { return FOnCancelChanges; }
    void SetOnCancelChanges(const TNotifyEvent &value) { FOnCancelChanges = value; }

    bool Buffered() const { return FBuffered; }
    /// Nothing when unchanged; else releases the buffer, stores, loads the buffer.
    void SetBuffered(bool value);
    /// The page names in display order.
    const QStringList &Pages() const { return FPages; }
    /// Replaces the pages by names, each without a container yet.
    void SetPages(const QStringList &names);
    /// Stores the container of the page at index.
    void SetPageContainer(int index, QObject *container);
    const QMetaObject *SourceClass() const { return FSourceClass; }
    void SetSourceClass(const QMetaObject *value) { FSourceClass = value; }
    const std::shared_ptr<IObjectEditorContext> &Context() const { return FContext; }
    void SetContext(std::shared_ptr<IObjectEditorContext> value) { FContext = std::move(value); }
    TObjectViewModel *ViewModel() const { return FViewModel.get(); }
    /// Takes the model over.
    void SetViewModel(std::unique_ptr<TObjectViewModel> value);
    bool CustomApplyChanges() const { return FCustomApplyChanges; }
    void SetCustomApplyChanges(bool value) { FCustomApplyChanges = value; }
    /// One list of label controls per page, in page order (the lists do not own the labels).
    const QList<QList<QObject *>> &LabelLists() const { return FLabelLists; }
    void AddLabelList(const QList<QObject *> &labels) { FLabelLists.append(labels); }

    /// The container stored with that page name (ignoring case); null for a name not in the list.
    QObject *GetContainer(const QString &page) const;
    /// Gives each page's labels one width (ObjectEditorClass().AlignLabelList).
    void AlignLabels();

    /// Loads the buffer: a fresh object of SourceClass without a source, a copy of the source when
    /// Buffered, else the source; then the context's SetDefault. Nothing without a model; raises
    /// an assertion failure while a buffer is loaded.
    void LoadBuffer();

    /// Button handlers.
    Q_INVOKABLE void Apply(QObject *sender);
    Q_INVOKABLE void Ok(QObject *sender);
    Q_INVOKABLE void Cancel(QObject *sender);
    Q_INVOKABLE void Reset(QObject *sender);

    /// Suspend and resume repainting of the editor (nothing here).
    virtual void BeginVisualUpdate() {}
    virtual void EndVisualUpdate() {}
    /// Recomputes the dialog buttons; also the observer of the buffer's property changes.
    virtual void UpdateButtons(QObject *sender, const QString &propertyName) = 0;
    /// Stops pending deferred work (nothing here).
    virtual void StopAsync() {}
    /// Couples the page list with the page container.
    virtual void MapListBoxToPageControl() = 0;

protected:
    /// Runs what the destructor of a built editor must run while the descendant is whole: stops
    /// deferred work and releases the buffer. Descendants call it first in their destructor.
    void Shutdown();

private:
    void ReleaseBuffer();
    void ObserveBuffer(bool observe);
    QList<class TEditorHelper *> OwnedEditorHelpers() const;

    QStringList FPages;
    // The container of each page, index for index with FPages.
    QList<QPointer<QObject>> FPageContainers;
    QPointer<QObject> FSource;
    QObject *FBuffer = nullptr;
    // The buffer when this helper made it (a copy or a fresh object).
    std::unique_ptr<QObject> FOwnedBuffer;
    std::unique_ptr<TObjectViewModel> FViewModel;
    bool FBuffered = false;
    bool FShutDown = false;
    TNotifyEvent FOnBufferChange;
    const QMetaObject *FSourceClass = nullptr;
    QList<QList<QObject *>> FLabelLists;
    TApplyChangesEvent FOnApplyChanges;
    bool FCustomApplyChanges = false;
    TApplyChangesEvent FBeforeApplyChanges;
    TApplyChangesEvent FAfterApplyChanges;
    TNotifyEvent FOnCancelChanges;
    std::shared_ptr<IObjectEditorContext> FContext;
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TApplyChangesEvent)
