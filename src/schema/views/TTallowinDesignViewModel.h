// The design tab's view model: the three designer pages (table, view, virtual table), the one
// whose object class matches the selected object shown, and the tab's title and Modified.
#pragma once

#include "schema/views/TTallowinTableDesignViewModel.h"
#include "schema/views/TTallowinViewDesignViewModel.h"
#include "schema/views/TTallowinVirtualTableDesignViewModel.h"
#include "ui/TViewModel.h"

#include <QPointer>

#include <memory>

namespace Tallowin {

/// Owns the three page view models and passes the selected schema object to each of them; a
/// page is visible when its SourceClass is exactly the class of that object. Title is that of
/// the first page with a Source, else "Design"; Modified is true while a visible page is
/// modified. The selected object is not owned. Lives as long as its design tab; main thread only.
class TTallowinDesignViewModel : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TTallowinTableDesignViewModel *TableDesignViewModel READ TableDesignViewModel)
    Q_PROPERTY(Tallowin::TTallowinViewDesignViewModel *ViewDesignViewModel READ ViewDesignViewModel)
    Q_PROPERTY(
        Tallowin::TTallowinVirtualTableDesignViewModel *VirtualTableDesignViewModel READ VirtualTableDesignViewModel)
    Q_PROPERTY(const QMetaObject *SourceClass READ SourceClass WRITE SetSourceClass)
    Q_PROPERTY(QObject *SourceObject READ SourceObject WRITE SetSourceObject)
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)
public:
    Q_INVOKABLE explicit TTallowinDesignViewModel(QObject *parent = nullptr);
    ~TTallowinDesignViewModel() override;

    TTallowinTableDesignViewModel *TableDesignViewModel() const { return FTableDesignViewModel.get(); }
    TTallowinViewDesignViewModel *ViewDesignViewModel() const { return FViewDesignViewModel.get(); }
    TTallowinVirtualTableDesignViewModel *VirtualTableDesignViewModel() const
    {
        return FVirtualTableDesignViewModel.get();
    }
    /// The class of the selected object; nil for none.
    const QMetaObject *SourceClass() const { return FSourceClass; }
    /// When different: stored, notified, and each page made visible exactly when its class
    /// matches (table, view, virtual table).
    void SetSourceClass(const QMetaObject *value);
    /// The selected schema object.
    QObject *SourceObject() const { return FSourceObject; }
    /// When different: stored, SourceClass set from it, then every page's CurrentObject (table,
    /// view, virtual table), then notified.
    void SetSourceObject(QObject *value);
    bool Modified() const { return FModified; }
    void SetModified(bool value);

    /// Every page's RefreshChangeScript.
    Q_INVOKABLE void RefreshChangeScript();
    /// ResetTab of the first visible page; nothing when none is visible.
    Q_INVOKABLE void ResetTab();

private:
    /// The pages in the order they are told of changes.
    QList<TTallowinDesignPageViewModel *> Pages() const;
    void PageChanged(QObject *sender, const QString &propertyName);
    void UpdateTitleAndModified();

    // Owned.
    std::unique_ptr<TTallowinTableDesignViewModel> FTableDesignViewModel;
    std::unique_ptr<TTallowinViewDesignViewModel> FViewDesignViewModel;
    std::unique_ptr<TTallowinVirtualTableDesignViewModel> FVirtualTableDesignViewModel;
    const QMetaObject *FSourceClass = nullptr;
    // Not owned; forgotten when destroyed.
    QPointer<QObject> FSourceObject;
    bool FModified = false;
};

} // namespace Tallowin
