/*
 * Builds an object-editor row that edits a multi-line text or a string list in a framed memo.
 * AddPropertyEditor picks a code memo or a plain one from the row's attributes, then creates a
 * TMemoPropertyHelper and gives it the memo, which must happen before a source is attached.
 * Attaching adds bindings from the UI settings to the memo; detaching removes the bindings first
 * and then releases the settings. For a code memo the helper also filters the viewport's events,
 * so that a registered text popup replaces the built-in menu.
 */
#include "objecteditor/views/TVclMemoPropertyEditor.h"

#include "foundation/TRtti.h"
#include "foundation/TServices.h"
#include "objecteditor/ObjectEditorAssert.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TStringProperty.h"
#include "objecteditor/views/TVclHelper.h"
#include "ui/IQeltTextPopup.h"
#include "ui/IUISettings.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltSynMemo.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace Tallowin {

namespace {

const QString ReadOnlyAttribute = QStringLiteral("ReadOnly");

// Both bevels, one pixel each.
constexpr int FrameWidth = 2;
constexpr int MemoHeightUnits = 10;

/// A memo row is never lower than its ten text-box heights, also when it fills the page.
void TenTextBoxesHigh(QObject *target)
{
    static_cast<QWidget *>(target)->setMinimumHeight(MemoHeightUnits * UxGuide().GetTextBoxHeight());
}

// A cross-cast from the interface to the QObject side of its implementation. It gives null both
// without a service and for an implementation that is no QObject; AttachSource then skips the
// settings' bindings.
QObject *SettingsObject(const std::shared_ptr<IUISettings> &settings)
{
    return dynamic_cast<QObject *>(settings.get());
}

} // namespace

// --- frame ---

TMemoFrame::TMemoFrame(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Keeps the memo off the two pixels that paintEvent draws on at each side.
    setContentsMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
}

void TMemoFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect outer = rect();
    // The second bevel lies one pixel inside the first: in a frame of 100 by 50 it measures 98 by
    // 48.
    qDrawShadeRect(&painter, outer, palette(), false, 1);
    qDrawShadeRect(&painter, outer.adjusted(1, 1, -1, -1), palette(), true, 1);
}

// --- row helper ---

TMemoPropertyHelper::~TMemoPropertyHelper()
{
    // Done here because a virtual call made from the base destructor would no longer reach this
    // class's DetachSource.
    SetSource(nullptr);
}

void TMemoPropertyHelper::SetMemo(QWidget *memo, bool stringList)
{
    FMemo = memo;
    SetBinding(memo, stringList ? QStringLiteral("Lines") : QStringLiteral("Text"), QStringLiteral("OnChange"));
    // A scroll area receives its mouse events on the viewport, so the filter sits there and not on
    // the memo itself.
    if (auto *code = qobject_cast<TQeltSynMemo *>(memo))
        code->viewport()->installEventFilter(this);
}

void TMemoPropertyHelper::AttachSource()
{
    // A null source is accepted without a memo; the assertion below concerns real sources only.
    if (!Source())
        return;
    TALLOWIN_REQUIRE(FMemo != nullptr);
    TPropertyHelper::AttachSource();
    // The shared pointer is kept so that the settings object lives at least as long as the
    // bindings to it.
    FSettings = GetService<IUISettings>();
    if (QObject *settings = SettingsObject(FSettings)) {
        PropertyBinder().Add(settings, QStringLiteral("EditorFont"), FMemo, QStringLiteral("Font"));
        for (const QString &name :
             {QStringLiteral("TabWidth"), QStringLiteral("SmartTabs"), QStringLiteral("WordWrap")})
            PropertyBinder().Add(settings, name, FMemo, name);
    }
}

void TMemoPropertyHelper::DetachSource()
{
    // The memo's bindings, the settings' ones to it included, go with it.
    TPropertyHelper::DetachSource();
    FSettings.reset();
}

void TMemoPropertyHelper::HighlightersChange(QObject *sender)
{
    Q_UNUSED(sender);
    // Does nothing for a plain memo or one already destroyed, as the cast then yields null.
    if (auto *code = qobject_cast<TQeltSynMemo *>(FMemo.data()))
        code->ApplyHighlighterTheme();
}

bool TMemoPropertyHelper::eventFilter(QObject *watched, QEvent *event)
{
    auto *code = qobject_cast<TQeltSynMemo *>(FMemo.data());
    if (!code || watched != code->viewport())
        return TPropertyHelper::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->buttons().testFlag(Qt::RightButton)) {
        // Without the service the press goes on to the editor as usual. With it, the press is
        // consumed here and the context menu event, which arrives separately, is swallowed below.
        if (const std::shared_ptr<IQeltTextPopup> popup = GetService<IQeltTextPopup>()) {
            // The popup's commands act on the focused control.
            code->setFocus(Qt::MouseFocusReason);
            popup->Popup();
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu && GetService<IQeltTextPopup>()) {
        // The main window's popup stands in for the editor's own menu.
        return true;
    }
    return TPropertyHelper::eventFilter(watched, event);
}

// --- editor ---

bool TVclMemoPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const
{
    const QMetaType type = propInfo.metaType();
    if (type == QMetaType::fromType<QStringList>())
        return true;
    // The cast is null for other kinds of row, so a QString property is accepted only with a
    // multi-line TStringProperty; a string list needs no such row.
    auto *stringRow = qobject_cast<TStringProperty *>(&prop);
    return type == QMetaType::fromType<QString>() && stringRow && stringRow->MultiLine();
}

void TVclMemoPropertyEditor::AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName,
                                               TObjectEditorHelper &helper, QObject *container, TProperty &prop) const
{
    QWidget *row = RowWidget(container);
    const QMetaProperty propInfo =
        sourceClass.property(sourceClass.indexOfProperty(propertyName.toLatin1().constData()));
    const bool readOnly = prop.IsOn(ReadOnlyAttribute);
    const QString syntax = prop.GetValue(QStringLiteral("Syntax"));

    auto *frame = new TMemoFrame(row);
    frame->setObjectName(QStringLiteral("pnlMemo") + propertyName);
    RowLayout(row)->AddWidget(frame, TAlign::alClient);
    VclOf(helper).Add(frame, TenTextBoxesHigh);

    QWidget *memo = nullptr;
    if (!syntax.isEmpty()) {
        auto *code = new TQeltSynMemo(frame);
        code->setReadOnly(readOnly);
        // Case is ignored, so "sql" gets the highlighter too; another non-empty syntax gives a
        // code memo without one.
        if (syntax.compare(QStringLiteral("SQL"), Qt::CaseInsensitive) == 0)
            code->SetHighlighter(new TQeltSynSQLiteSyn(row));
        if (prop.IsNotOff(QStringLiteral("ShowGutter"))) {
            code->SetShowLineNumbers(true);
            // The margin is as wide as the given text, here ten digits.
            code->setMarginWidth(TSynMemoDX::LineNumberMargin, QString(10, QLatin1Char('0')));
        } else {
            code->SetShowLineNumbers(false);
            code->setMarginWidth(TSynMemoDX::GutterBorderMargin, 0);
        }
        code->SetIdent(ClassNameOf(sourceClass) + QLatin1Char('.') + propertyName);
        code->setFrameShape(QFrame::NoFrame);
        // The UL suffix picks the numeric overload, as a plain 0 could also be taken for a null
        // pointer. The horizontal bar is off and the vertical one on.
        code->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0UL);
        code->SendScintilla(QsciScintillaBase::SCI_SETVSCROLLBAR, 1UL);
        memo = code;
    } else {
        auto *plain = new TQeltMemo(frame);
        plain->setReadOnly(readOnly);
        plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        memo = plain;
    }
    memo->setObjectName(QStringLiteral("mmo") + propertyName);
    RowLayout(frame)->AddWidget(memo, TAlign::alClient);
    SetControlMargins(memo, 0, 0, 0, 0);

    auto *memoHelper = new TMemoPropertyHelper(&helper);
    memoHelper->SetPropertyName(propertyName);
    // The property's declared type decides between Lines and Text, whichever kind of memo was
    // built.
    memoHelper->SetMemo(memo, propInfo.metaType() == QMetaType::fromType<QStringList>());
}

} // namespace Tallowin
