/*
 * Builds the widget side of an object editor inside a form or another widget: button bar, page
 * list, tab pages, groups, rows and labels, placed by TAlignLayout. Sizes that depend on the UI
 * guide are mostly set by the Relayout routines, which are registered with the TVclHelper and read
 * what they need from dynamic properties stored on the widget beforehand. The helper also receives
 * the buttons, the page list, the page control and the page containers as they are made. Groups go
 * into page containers, rows into groups and labels into rows. FitContainer measures the finished
 * layout, so it has to come after the building steps.
 */
#include "objecteditor/views/TVclObjectEditor.h"

#include "objecteditor/ObjectEditorAssert.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TProperty.h"
#include "objecteditor/views/TValidator.h"
#include "objecteditor/views/TVclHelper.h"
#include "objecteditor/views/TVclPropertyEditor.h"
#include "ui/IMessageDialog.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TQeltSplitter.h"
#include "ui/views/TQeltTreeList.h"
#include "ui/views/TViewForm.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>

namespace Tallowin {

namespace {

/// The panel of the page list: its width is published so that it persists.
class TPageListPanel : public TQeltPanel
{
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    // The class has Q_OBJECT inside a .cpp file, which is why the .moc file is included at the
    // very end.
    explicit TPageListPanel(QWidget *parent = nullptr) : TQeltPanel(parent) {}

    int Width() const { return width(); }
    void SetWidth(int value)
    {
        // The resize makes Width() report the new value at once, without waiting for the layout to
        // run.
        SetControlWidth(this, value);
        resize(value, height());
    }
};

// Dynamic properties that carry what a relayout routine needs to know about its widget.
const char *const HeightUnitsKey = "HeightUnits";
// Written by RelayoutRow as its result, in pixels; the other keys are set when the widget is
// created.
const char *const RowHeightKey = "RowHeight";
const char *const OnFormKey = "OnForm";
const char *const OutermostKey = "Outermost";
const char *const RightAlignedKey = "RightAligned";
const char *const ValidatorRowsKey = "ValidatorRows";
const char *const HasSiblingAboveKey = "HasSiblingAbove";

QWidget *Windowed(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // A null object fails here as well, so callers can use the result without a test.
    TALLOWIN_REQUIRE(widget != nullptr);
    return widget;
}

TAlignLayout *LayoutOf(QWidget *container)
{
    // Finds the container's layout or installs one. Some callers ignore the result and call this
    // only so that the container has a layout.
    if (auto *layout = qobject_cast<TAlignLayout *>(container->layout()))
        return layout;
    // A widget can hold just one layout, so a container that already has one of another class is
    // refused.
    TALLOWIN_REQUIRE(container->layout() == nullptr);
    auto *layout = new TAlignLayout(container);
    // Zero margins replace the style's default ones, which would inset the children.
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

TVclHelper &VclHelper(TObjectEditorHelper &helper)
{
    auto *vcl = qobject_cast<TVclHelper *>(&helper);
    TALLOWIN_REQUIRE(vcl != nullptr);
    return *vcl;
}

/// Places a top-aligned child after those already there, in one insertion.
void AppendTop(QWidget *container, QWidget *child, TAlign align)
{
    LayoutOf(container)->AddWidget(child, align);
    // The top coordinate acts as a sort key. The child and the layout both count among children():
    // the first child of a container holding only its layout gets 2000 and the next 4000, so each
    // lands below those before it.
    SetControlTop(child, (container->children().size() - 1) * 2000);
}

void RelayoutButtonPanel(QObject *target)
{
    auto *panel = static_cast<QWidget *>(target);
    IUxGuide &guide = UxGuide();
    // Must agree with the margins in RelayoutDialogButton: one gap above a button and one below
    // it, or two below on a form. With a button height of 25 and a gap of 4, the panel is 37 high
    // on a form and 33 elsewhere.
    const int gaps = panel->property(OnFormKey).toBool() ? 3 : 2;
    SetControlHeight(panel, guide.GetCommandButtonHeight() + gaps * guide.GetSpacingSmallestSpaceBetweenControlsVert());
}

void RelayoutDialogButton(QObject *target)
{
    auto *button = static_cast<QWidget *>(target);
    IUxGuide &guide = UxGuide();
    const int smallest = guide.GetSpacingSmallestSpaceBetweenControlsVert();
    const int bottom = button->property(OnFormKey).toBool() ? 2 * smallest : smallest;
    SetControlWidth(button, guide.GetCommandButtonWidth());
    // A left-aligned button keeps the dialog margin on its left. Right-aligned ones carry their
    // distance on the right: the dialog margin for the outermost, the gap between buttons for the
    // others.
    if (!button->property(RightAlignedKey).toBool()) {
        SetControlMargins(button, guide.GetSpacingDialogBoxMarginHorz(), smallest, 0, bottom);
    } else {
        const int right = button->property(OutermostKey).toBool() ? guide.GetSpacingDialogBoxMarginHorz()
                                                                  : guide.GetSpacingBetweenButtonsHorz();
        SetControlMargins(button, 0, smallest, right, bottom);
    }
}

void RelayoutPagesPanel(QObject *target)
{
    auto *panel = static_cast<QWidget *>(target);
    IUxGuide &guide = UxGuide();
    LayoutOf(panel)->setContentsMargins(guide.GetSpacingSmallestSpaceBetweenControlsHorz(), 0,
                                        guide.GetSpacingDialogBoxMarginHorz(), 0);
}

void RelayoutValidatorMemo(QObject *target)
{
    auto *memo = static_cast<QWidget *>(target);
    // With three rows and a text box height of 21, the memo is 63 high.
    SetControlHeight(memo, UxGuide().GetTextBoxHeight() * memo->property(ValidatorRowsKey).toInt());
}

void RelayoutPageControl(QObject *target)
{
    const int smallest = UxGuide().GetSpacingSmallestSpaceBetweenControlsVert();
    SetControlMargins(static_cast<QWidget *>(target), 0, smallest, 0, smallest);
}

void RelayoutGroupBox(QObject *target)
{
    auto *box = static_cast<QWidget *>(target);
    IUxGuide &guide = UxGuide();
    // Each box has a bottom margin of its own, so a box below another adds no top margin. With a
    // margin of 11 the distance between two boxes is then 11, not 22.
    const int top = box->property(HasSiblingAboveKey).toBool() ? 0 : guide.GetSpacingDialogBoxMarginVert();
    SetControlMargins(box, guide.GetSpacingDialogBoxMarginHorz(), top, guide.GetSpacingDialogBoxMarginHorz(),
                      guide.GetSpacingDialogBoxMarginVert());
    // The inner top margin leaves room for the caption above the group's panel.
    LayoutOf(box)->setContentsMargins(0, guide.GetSpacingFirstControlInGroupBoxVert(), 0, 0);
}

void RelayoutGroupPanel(QObject *target)
{
    IUxGuide &guide = UxGuide();
    SetControlMargins(static_cast<QWidget *>(target), guide.GetSpacingSmallestSpaceBetweenControlsHorz(),
                      guide.GetSpacingSmallestSpaceBetweenControlsVert(),
                      guide.GetSpacingSmallestSpaceBetweenControlsHorz(), guide.GetSpacingLastControlInGroupBoxVert());
}

void RelayoutRow(QObject *target)
{
    auto *row = static_cast<QWidget *>(target);
    const TAlign align = ControlAlign(row);
    // These rows take their height from the space around them, so no height is computed or stored
    // for them.
    if (align == TAlign::alLeft || align == TAlign::alRight || align == TAlign::alClient)
        return;
    IUxGuide &guide = UxGuide();
    // A row of 10 units with a text box height of 21 and a spacing of 7 is 217 high.
    const int height =
        guide.GetTextBoxHeight() * row->property(HeightUnitsKey).toInt() + guide.GetSpacingRelatedControlsVert();
    row->setProperty(RowHeightKey, height);
    SetControlHeight(row, height);
}

void RelayoutLabel(QObject *target)
{
    SetControlMargins(static_cast<QWidget *>(target), 0, 0, UxGuide().GetSpacingBetweenButtonsHorz(), 0);
}

void RelayoutSeparator(QObject *target)
{
    const int margin = UxGuide().GetSpacingDialogBoxMarginHorz();
    SetControlMargins(static_cast<QWidget *>(target), margin, 0, margin, 0);
}

void RelayoutPageList(QObject *target)
{
    auto *panel = static_cast<QWidget *>(target);
    IUxGuide &guide = UxGuide();
    SetControlMargins(panel, guide.GetSpacingDialogBoxMarginHorz(), 0, 0, 0);
    auto *list = panel->findChild<TQeltTreeList *>();
    // The margins are set already at this point; only the minimum width depends on the captions.
    if (!list || !list->model())
        return;
    int widest = 0;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        widest = qMax(widest, list->fontMetrics().horizontalAdvance(list->model()->index(i, 0).data().toString()));
    // Room for the widest caption, a gap on both sides and a scroll bar: 80, twice 4 and 17 give
    // 105. This is only a lower limit, so the panel can still be made wider.
    panel->setMinimumWidth(widest + 2 * guide.GetSpacingSmallestSpaceBetweenControlsHorz() +
                           list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

} // namespace

// Deletes all child objects, the layout and the actions as well as the widgets, so pointers kept
// from an earlier build are dead afterwards. The next LayoutOf call installs a new layout.
void TVclObjectEditor::ClearContainer(QObject *container)
{
    QWidget *widget = Windowed(container);
    // One after the other: freeing one component may free others it owns.
    while (!widget->children().isEmpty())
        delete widget->children().first();
    // Only a form gets the guide's font again; another container keeps the font it has.
    if (qobject_cast<TQeltForm *>(widget))
        widget->setFont(UxGuide().GetMainFont());
}

void TVclObjectEditor::SetContainerTitle(QObject *container, const TObjectViewModel &model)
{
    // A container that is not a form is left alone, without an error.
    if (auto *form = qobject_cast<TQeltForm *>(container))
        form->setWindowTitle(model.Title());
}

TObjectEditorHelper *TVclObjectEditor::CreateHelper(QObject *container)
{
    auto *helper = new TVclHelper(container);
    if (auto *form = qobject_cast<TQeltForm *>(container))
        helper->SetForm(form);
    return helper;
}

void TVclObjectEditor::CreateButtons(QObject *container, TObjectEditorHelper &helper, bool showOk, bool showCancel,
                                     bool showApply, bool showReset)
{
    // showReset is not tested: Reset alone brings up no button bar, and then neither the Cancel
    // action nor the form's first-focus handler is set up.
    if (!showOk && !showCancel && !showApply)
        return;
    QWidget *widget = Windowed(container);
    TVclHelper &vcl = VclHelper(helper);
    const bool onForm = qobject_cast<TQeltForm *>(widget) != nullptr;
    auto *panel = new TQeltPanel(widget);
    panel->setObjectName(QStringLiteral("pnlButtons"));
    panel->setProperty(OnFormKey, onForm);
    LayoutOf(widget)->AddWidget(panel, TAlign::alBottom);
    vcl.Add(panel, RelayoutButtonPanel);

    // The left coordinate orders the right-aligned buttons, and each new one gets 1000 less. With
    // all three, Cancel gets 2000, Apply 1000 and OK 0, so they read OK, Apply, Cancel from left
    // to right. The order of the makeButton calls below therefore matters.
    int rightOrder = 3000;
    bool outermost = true;
    auto makeButton = [&](const QString &name, const QString &caption, bool right, TModalResult result,
                          void (TObjectEditorHelper::*handler)(QObject *)) {
        auto *button = new TQeltButton(panel);
        button->setObjectName(name);
        button->SetCaption(caption);
        button->setProperty(OnFormKey, onForm);
        button->setProperty(RightAlignedKey, right);
        // Only the first button made gets the mark. Reset comes last and is never alone here, so a
        // right-aligned button always has it: Cancel, or else Apply, or else OK.
        button->setProperty(OutermostKey, outermost);
        outermost = false;
        // Apply and Reset pass mrNone, so no modal result is set on them; outside a form none is
        // set on any button.
        if (onForm && result != TModalResult::mrNone)
            button->SetModalResult(static_cast<int>(result));
        TObjectEditorHelper *target = &helper;
        // The handler outlives this call, so it captures the helper's pointer and the method
        // pointer by value rather than by reference.
        button->SetOnClick(
            TNotifyEvent(&helper, name.toLatin1(), [target, handler](QObject *sender) { (target->*handler)(sender); }));
        LayoutOf(panel)->AddWidget(button, right ? TAlign::alRight : TAlign::alLeft);
        if (right)
            SetControlLeft(button, rightOrder -= 1000);
        vcl.Add(button, RelayoutDialogButton);
        return button;
    };
    TQeltButton *cancel = nullptr;
    TQeltButton *apply = nullptr;
    TQeltButton *ok = nullptr;
    TQeltButton *reset = nullptr;
    if (showCancel) {
        cancel = makeButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), true, TModalResult::mrCancel,
                            &TObjectEditorHelper::Cancel);
    }
    // The Cancel action: Esc while the focus is inside the container (a form always has it).
    auto *cancelAction = new QAction(QStringLiteral("Cancel"), widget);
    cancelAction->setObjectName(QStringLiteral("actCancel"));
    cancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
    cancelAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    widget->addAction(cancelAction);
    // The helper is the connection's context object, so the connection ends with it and the
    // captured reference is not used afterwards. The action exists with or without a Cancel
    // button.
    QObject::connect(cancelAction, &QAction::triggered, &vcl, [&vcl] { vcl.CancelClick(); });
    vcl.SetCancelAction(cancelAction);
    if (auto *form = qobject_cast<TQeltForm *>(widget))
        form->SetOnShow(TNotifyEvent(&vcl, "FocusFirstControl", [&vcl](QObject *) { vcl.FocusFirstControl(); }));
    if (showApply) {
        apply = makeButton(QStringLiteral("btnApply"), QStringLiteral("Apply"), true, TModalResult::mrNone,
                           &TObjectEditorHelper::Apply);
    }
    if (showOk) {
        ok = makeButton(QStringLiteral("btnOK"), QStringLiteral("OK"), true, TModalResult::mrOk,
                        &TObjectEditorHelper::Ok);
        // A default button answers Enter for its whole window, so OK takes that role only where
        // the window is the editor's own form.
        ok->SetDefault(onForm);
    }
    if (showReset) {
        reset = makeButton(QStringLiteral("btnReset"), QStringLiteral("Reset"), false, TModalResult::mrNone,
                           &TObjectEditorHelper::Reset);
    }
    // Buttons that were not asked for are passed as null.
    vcl.SetButtons(ok, apply, cancel, reset);
}

void TVclObjectEditor::CreatePageList(QObject *container, TObjectEditorHelper &helper)
{
    QWidget *widget = Windowed(container);
    TVclHelper &vcl = VclHelper(helper);
    auto *panel = new TPageListPanel(widget);
    panel->setObjectName(QStringLiteral("pnlPageList"));
    LayoutOf(widget)->AddWidget(panel, TAlign::alLeft);
    auto *list = new TQeltTreeList(panel);
    list->setObjectName(QStringLiteral("tlPages"));
    auto *model = new QStandardItemModel(list);
    // Row i of the list is page i, the same order in which CreatePages adds its tabs.
    for (const QString &page : helper.Pages()) {
        auto *item = new QStandardItem(page);
        item->setEditable(false);
        model->appendRow(item);
    }
    list->setModel(model);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSortingEnabled(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    LayoutOf(panel)->AddWidget(list, TAlign::alClient);
    // One and a half button widths, rounded down: 75 gives 112. Set before the width is handed to
    // Persist, so that this start value does not overwrite a stored one.
    panel->SetWidth(UxGuide().GetCommandButtonWidth() * 3 / 2);
    PropertyBinder().Persist(panel, QStringLiteral("Width"), QStringLiteral("ObjectEditorListWidth"),
                             QStringLiteral("OnResize"));
    // Registered after the model is set, because RelayoutPageList measures the captions in it and
    // sets no minimum width without one.
    vcl.Add(panel, RelayoutPageList);
    auto *splitter = new TQeltSplitter(widget);
    LayoutOf(widget)->AddWidget(splitter, TAlign::alLeft);
    SetControlLeft(splitter, 1);
    SetControlWidth(splitter, UxGuide().GetDefaultSplitterWidth());
    vcl.SetTreeList(list);
}

void TVclObjectEditor::CreatePages(QObject *container, TObjectEditorHelper &helper, IObjectEditorContext *context,
                                   bool showTabs)
{
    QWidget *widget = Windowed(container);
    TVclHelper &vcl = VclHelper(helper);
    auto *panel = new TQeltPanel(widget);
    panel->setObjectName(QStringLiteral("pnlPages"));
    LayoutOf(widget)->AddWidget(panel, TAlign::alClient);
    vcl.Add(panel, RelayoutPagesPanel);
    // Without a context, or with zero rows, there is neither a memo nor a validator.
    if (context && context->GetValidatorRows() > 0) {
        auto *memo = new TQeltMemo(panel);
        memo->setObjectName(QStringLiteral("mmoValidator"));
        memo->setReadOnly(true);
        memo->setProperty(ValidatorRowsKey, context->GetValidatorRows());
        // The memo starts hidden, so its place goes to the pages until it is shown.
        memo->setVisible(false);
        LayoutOf(panel)->AddWidget(memo, TAlign::alBottom);
        SetControlMargins(memo, 0, 0, 0, 0);
        vcl.Add(memo, RelayoutValidatorMemo);
        auto *validator = new TValidator(&helper);
        validator->SetContext(helper.Context());
        validator->SetMemo(memo);
    }
    auto *pageControl = new TQeltPageControl(panel);
    pageControl->setObjectName(QStringLiteral("pcPages"));
    LayoutOf(panel)->AddWidget(pageControl, TAlign::alClient);
    vcl.Add(pageControl, RelayoutPageControl);
    vcl.SetPageControl(pageControl);
    const QStringList &pages = helper.Pages();
    for (int i = 0; i < pages.size(); ++i) {
        TQeltTabSheet *sheet = pageControl->AddTab(pages.at(i));
        auto *scroll = new QScrollArea(sheet);
        scroll->setFrameShape(QFrame::NoFrame);
        // The content follows the width of the viewport, so its rows stretch with the page. As the
        // horizontal bar is off, FitContainer has to keep the area wide enough for the content.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setBackgroundRole(QPalette::Window);
        scroll->viewport()->setAutoFillBackground(true);
        LayoutOf(sheet)->AddWidget(scroll, TAlign::alClient);
        auto *content = new QWidget();
        content->setObjectName(QStringLiteral("pnlPage%1").arg(i));
        // The page shows the window colour under its rows, as a tab sheet does.
        content->setBackgroundRole(QPalette::Window);
        // The layout must exist before setWidget, as a scroll area does not show content whose
        // layout is added later. setWidget also takes ownership of the content, which was created
        // without a parent.
        LayoutOf(content);
        scroll->setWidget(content);
        helper.SetPageContainer(i, content);
    }
    // A single page shows no tab, even when tabs are asked for.
    pageControl->tabBar()->setVisible(showTabs && pages.size() > 1);
    // Going to the last page first makes the return to page 0 a real change even if it is current
    // already; with three pages the index goes to 2 and then 0. This happens before the bindings
    // below exist, so the helper does not follow the detour.
    if (pages.size() > 1) {
        pageControl->SetTabIndex(pages.size() - 1);
        pageControl->SetTabIndex(0);
    }
    // Two bindings, one in each direction: a click on a tab reaches the helper, and an index set
    // on the helper turns the page.
    PropertyBinder().Add(pageControl, QStringLiteral("TabIndex"), &vcl, QStringLiteral("TabIndex"),
                         QStringLiteral("OnChange"));
    PropertyBinder().Add(&vcl, QStringLiteral("TabIndex"), pageControl, QStringLiteral("TabIndex"),
                         QStringLiteral("OnChange"));
}

QObject *TVclObjectEditor::CreateGroup(QObject *pageContainer, const QString &groupName, TObjectEditorHelper &helper,
                                       bool alignToClient)
{
    QWidget *page = Windowed(pageContainer);
    TVclHelper &vcl = VclHelper(helper);
    const TAlign align = alignToClient ? TAlign::alClient : TAlign::alTop;
    // An unnamed group sits directly on the page, a named one inside a group box. Box and panel
    // get the same alignment, so a group that fills the page also fills its box.
    QWidget *host = page;
    if (!groupName.isEmpty()) {
        auto *box = new TQeltGroupBox(page);
        box->SetCaption(groupName);
        // Read before the box is added, so that the box does not count itself.
        box->setProperty(HasSiblingAboveKey, LayoutOf(page)->count() > 0);
        AppendTop(page, box, align);
        vcl.Add(box, RelayoutGroupBox);
        host = box;
    }
    auto *group = new TQeltPanel(host);
    group->setObjectName(QStringLiteral("pnlGroup"));
    AppendTop(host, group, align);
    LayoutOf(group);
    vcl.Add(group, RelayoutGroupPanel);
    return group;
}

QObject *TVclObjectEditor::CreatePropertyPanel(QObject *groupContainer, TProperty &prop, TObjectEditorHelper &helper,
                                               const TPropertyEditor &editorClass)
{
    QWidget *group = Windowed(groupContainer);
    auto *vclEditor = qobject_cast<const TVclPropertyEditor *>(&editorClass);
    // Editors come in as the general type, but the height units exist only on a
    // TVclPropertyEditor, so another kind is refused.
    TALLOWIN_REQUIRE(vclEditor != nullptr);
    auto *row = new TQeltPanel(group);
    row->setObjectName(QStringLiteral("row") + prop.Name());
    // Stored before the row is registered below, because RelayoutRow computes the height from it.
    row->setProperty(HeightUnitsKey, vclEditor->GetHeightUnits(prop));
    // A row with AlignToClient takes up the remaining space, and RelayoutRow then sets no height
    // for it.
    AppendTop(group, row, prop.IsOn(QStringLiteral("AlignToClient")) ? TAlign::alClient : TAlign::alTop);
    LayoutOf(row);
    VclHelper(helper).Add(row, RelayoutRow);
    return row;
}

QObject *TVclObjectEditor::CreatePropertyLabel(TProperty &prop, QObject *rowContainer, TObjectEditorHelper &helper)
{
    QWidget *row = Windowed(rowContainer);
    auto *label = new TQeltLabel(row);
    label->setObjectName(QStringLiteral("lbl") + prop.Name());
    label->SetCaption(prop.GetValue(QStringLiteral("Label")));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LayoutOf(row)->AddWidget(label, TAlign::alLeft);
    VclHelper(helper).Add(label, RelayoutLabel);
    return label;
}

void TVclObjectEditor::ApplyPropertyHint(TProperty &prop, QObject *rowContainer)
{
    const QString hint = prop.GetValue(QStringLiteral("Hint"));
    // An empty hint leaves existing tool tips as they are.
    if (hint.isEmpty())
        return;
    QWidget *row = Windowed(rowContainer);
    row->setToolTip(hint);
    // The search goes through all levels, but it reaches only widgets that exist now, so the row's
    // editor has to be built first.
    for (QWidget *child : row->findChildren<QWidget *>())
        child->setToolTip(hint);
}

void TVclObjectEditor::AlignLabelList(const QList<QObject *> &labels)
{
    if (labels.isEmpty())
        return;
    // The first label's font measures all the captions, so the labels are expected to share one
    // font. They must be TQeltLabel objects, as CreatePropertyLabel makes them, since the casts
    // below are unchecked.
    const QFontMetrics metrics = static_cast<QWidget *>(labels.first())->fontMetrics();
    int widest = 0;
    for (QObject *label : labels)
        widest = qMax(widest, metrics.horizontalAdvance(static_cast<TQeltLabel *>(label)->Caption()));
    for (QObject *label : labels) {
        auto *widget = static_cast<QWidget *>(label);
        // Captions 40, 72 and 55 wide make all three labels 76 wide, so the editors beside them
        // start at the same position.
        widget->setFixedWidth(widest + 4);
        SetControlWidth(widget, widest + 4);
    }
}

void TVclObjectEditor::CreateSeparator(QObject *groupContainer, TObjectEditorHelper &helper)
{
    QWidget *group = Windowed(groupContainer);
    auto *line = new QFrame(group);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    AppendTop(group, line, TAlign::alTop);
    // RelayoutSeparator sets only margins, so the height is fixed here once.
    SetControlHeight(line, 2);
    VclHelper(helper).Add(line, RelayoutSeparator);
}

void TVclObjectEditor::EndGroup(QObject *groupContainer, const QList<QObject *> &rows)
{
    Q_UNUSED(rows);
    // Tells the layouts around the group that its size hint may have changed now that its rows are
    // in place.
    Windowed(groupContainer)->updateGeometry();
}

void TVclObjectEditor::FitContainer(QObject *container, const TObjectViewModel &model)
{
    Q_UNUSED(model);
    QWidget *widget = Windowed(container);
    auto *form = qobject_cast<TQeltForm *>(widget);
    // A form whose saved placement was applied keeps it: its bounds are read before anything here
    // changes a size and are put back at the end.
    const bool keepBounds = form && form->PlacementApplied();
    const QRect bounds = widget->geometry();
    // Drops the minimum from an earlier fit, so that a smaller content can also lower it.
    widget->setMinimumSize(0, 0);
    if (!widget->layout())
        return;
    // A page scrolls only vertically: it is at least as wide as its content, and as high as its
    // content while that fits on the screen.
    for (QScrollArea *scroll : widget->findChildren<QScrollArea *>()) {
        if (!scroll->widget())
            continue;
        const QSize content = scroll->widget()->sizeHint().expandedTo(scroll->widget()->minimumSizeHint());
        const int scrollBar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The limit is two thirds of the usable screen height: of 1080 that is 720, so content 500
        // high is shown whole and content 900 high scrolls. The scroll bar's width is added in
        // either case.
        const int screenHeight = widget->screen() ? widget->screen()->availableGeometry().height() * 2 / 3 : 600;
        scroll->setMinimumSize(content.width() + scrollBar, qMin(content.height(), screenHeight));
    }
    // The layout may hold sizes from before the scroll areas got their new minimums, so they are
    // dropped and worked out again before being read.
    widget->layout()->invalidate();
    widget->layout()->activate();
    const QSize needed = widget->layout()->sizeHint().expandedTo(widget->layout()->minimumSize());
    if (form) {
        form->SetMinimumClientSize(needed);
        // The form only grows: if 400 by 300 is needed, a form of 500 by 200 becomes 500 by 300.
        if (!keepBounds)
            form->resize(needed.expandedTo(form->size()));
    } else {
        // Only a side that the alignment leaves to the widget gets a minimum. A top-aligned
        // container takes its width from its parent and so needs just a height; one with alClient
        // gets neither.
        const TAlign align = ControlAlign(widget);
        if (align == TAlign::alNone || align == TAlign::alLeft || align == TAlign::alRight)
            widget->setMinimumWidth(needed.width());
        if (align == TAlign::alNone || align == TAlign::alTop || align == TAlign::alBottom)
            widget->setMinimumHeight(needed.height());
    }
    // Comes last, because the new minimum sizes above can themselves have enlarged the form.
    if (keepBounds)
        widget->setGeometry(bounds);
}

std::unique_ptr<QObject> TVclObjectEditor::CreateFormContainer(const QString &name)
{
    // The form has no parent, so the returned pointer is its only owner.
    auto form = std::make_unique<TViewForm>();
    form->setObjectName(name);
    form->SetPersistPlacement(true);
    return form;
}

bool TVclObjectEditor::ShowFormContainer(QObject *container)
{
    auto *form = qobject_cast<TQeltForm *>(container);
    TALLOWIN_REQUIRE(form != nullptr);
    // True only for the result that CreateButtons gives to OK on a form; Cancel or another way of
    // closing gives false.
    return form->ShowModal() == static_cast<int>(TModalResult::mrOk);
}

} // namespace Tallowin

#include "TVclObjectEditor.moc"
