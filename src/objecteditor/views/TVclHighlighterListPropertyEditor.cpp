/*
 * Offers a list of syntax colour schemes as one row of an object editor and edits it through a
 * modal dialog. The row's helper fills a list box from the bound highlighter list; its button
 * copies that list, hands the copy to the dialog and, on acceptance, stores the copy, shows it and
 * raises the change event. In the dialog, a chosen scheme fills the attribute list and gets a new
 * preview lexer, a chosen attribute fills the colour and style controls, and an edited control
 * writes back to that attribute. FLoading separates values put into the controls by code from
 * those entered by the user.
 */
#include "objecteditor/views/TVclHighlighterListPropertyEditor.h"

#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TProperty.h"
#include "objecteditor/views/TColorBox.h"
#include "objecteditor/views/TVclHelper.h"
#include "ui/TQeltSynSQLSyn.h"
#include "ui/TSynCustomHighlighter.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/QsciScintilla_p.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TQeltSynLexer.h"
#include "ui/views/TSynKitLexers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace Tallowin {

namespace {

const QString ReadOnlyAttribute = QStringLiteral("ReadOnly");

// The whitespace attribute supplies the paper and ink of the whole preview; the result is tested
// for null before use.
TSynHighlighterAttributes *SpaceOf(const TSynCustomHighlighter &scheme)
{
    return scheme.GetDefaultAttribute(int(TSynDefaultAttribute::Whitespace));
}

} // namespace

// --- scheme editor ---

THighlighterSchemeEditor::THighlighterSchemeEditor(TQeltSyntaxHighlighterList &list, QWidget *parent)
    : QDialog(parent), FList(list)
{
    setObjectName(QStringLiteral("frmHighlighterSchemes"));
    setWindowTitle(tr("Syntax Colors"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout();
    FSchemes = new QComboBox(this);
    FSchemes->setObjectName(QStringLiteral("cbScheme"));
    top->addRow(tr("Scheme:"), FSchemes);
    layout->addLayout(top);

    auto *middle = new QHBoxLayout();
    FAttributes = new QListWidget(this);
    FAttributes->setObjectName(QStringLiteral("lstAttributes"));
    middle->addWidget(FAttributes, 1);
    auto *style = new QFormLayout();
    FForeground = new TColorBox(this);
    FForeground->setObjectName(QStringLiteral("cbForeground"));
    style->addRow(tr("Foreground:"), FForeground);
    FBackground = new TColorBox(this);
    FBackground->setObjectName(QStringLiteral("cbBackground"));
    style->addRow(tr("Background:"), FBackground);
    FBold = new QCheckBox(tr("Bold"), this);
    FBold->setObjectName(QStringLiteral("chkBold"));
    FItalic = new QCheckBox(tr("Italic"), this);
    FItalic->setObjectName(QStringLiteral("chkItalic"));
    FUnderline = new QCheckBox(tr("Underline"), this);
    FUnderline->setObjectName(QStringLiteral("chkUnderline"));
    style->addRow(FBold);
    style->addRow(FItalic);
    style->addRow(FUnderline);
    middle->addLayout(style, 1);
    layout->addLayout(middle);

    layout->addWidget(new QLabel(tr("Preview:"), this));
    FPreview = new QsciScintilla(this);
    FPreview->setObjectName(QStringLiteral("memPreview"));
    FPreview->setUtf8(true);
    FPreview->setReadOnly(true);
    FPreview->setMinimumHeight(140);
    layout->addWidget(FPreview, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The combo is filled before its signal is connected, because adding the first item already
    // selects it and would run SchemeChosen too early. The explicit call at the end does the first
    // load instead. Combo row i stands for list index i, which CurrentScheme relies on.
    for (int i = 0; i < FList.Count(); ++i)
        FSchemes->addItem(HighlighterDisplayName(*FList.Items(i)));
    connect(FSchemes, &QComboBox::currentIndexChanged, this, &THighlighterSchemeEditor::SchemeChosen);
    connect(FAttributes, &QListWidget::currentRowChanged, this, [this] { AttributeChosen(); });
    const TNotifyEvent edited(this, "AttributeEdited", [this](QObject *) { AttributeEdited(); });
    FForeground->SetOnChange(edited);
    FBackground->SetOnChange(edited);
    // toggled is also emitted when code calls setChecked, which is why AttributeChosen has to
    // raise FLoading while it fills the boxes.
    for (QCheckBox *box : {FBold, FItalic, FUnderline})
        connect(box, &QCheckBox::toggled, this, [this] { AttributeEdited(); });
    resize(560, 480);
    SchemeChosen(FSchemes->currentIndex());
}

// Null for an empty combo, whose index is -1, and for a row beyond the end of the list.
TSynCustomHighlighter *THighlighterSchemeEditor::CurrentScheme() const
{
    const int index = FSchemes->currentIndex();
    return index >= 0 && index < FList.Count() ? FList.Items(index) : nullptr;
}

bool THighlighterSchemeEditor::SelectScheme(const QString &displayName)
{
    // Qt::MatchFixedString without the case flag ignores case, and of several equal names the
    // first one is taken.
    const int index = FSchemes->findText(displayName, Qt::MatchFixedString);
    if (index < 0)
        return false;
    // A change of index runs SchemeChosen through the signal; if the scheme is current already,
    // nothing is reloaded.
    FSchemes->setCurrentIndex(index);
    return true;
}

bool THighlighterSchemeEditor::SelectAttribute(const QString &caption)
{
    const QList<QListWidgetItem *> found = FAttributes->findItems(caption, Qt::MatchFixedString);
    if (found.isEmpty())
        return false;
    FAttributes->setCurrentItem(found.first());
    return true;
}

void THighlighterSchemeEditor::SchemeChosen(int)
{
    // Clearing and filling the list can move its current row, and AttributeChosen would then run
    // on a half-filled list. The flag makes it return at once.
    FLoading = true;
    FAttributes->clear();
    if (const TSynCustomHighlighter *scheme = CurrentScheme()) {
        for (const TSynHighlighterAttributes *attribute : scheme->Attributes())
            FAttributes->addItem(attribute->Caption());
    }
    FLoading = false;
    // With the flag down again, this selection may load the controls through the signal. A scheme
    // without attributes gets row -1, meaning none.
    FAttributes->setCurrentRow(FAttributes->count() > 0 ? 0 : -1);

    // The preview lets go of the old lexer before that lexer is scheduled for deletion.
    // deleteLater frees it only once control is back in the event loop.
    FPreview->setLexer(nullptr);
    if (FLexer)
        FLexer->deleteLater();
    FLexer = nullptr;
    if (TSynCustomHighlighter *scheme = CurrentScheme()) {
        // CreateKitLexer has the first choice; a null result means that TQeltSynLexer colours the
        // text from the scheme itself. RefreshPreview tells the two apart again by a cast.
        if (QsciLexer *kit = CreateKitLexer(*scheme, FPreview))
            FLexer = kit;
        else
            FLexer = new TQeltSynLexer(scheme, FPreview);
        // The font must come before RefreshPreview, which passes the lexer's default font on to
        // ApplyKitLexerColors. Font and colours are both in place when the lexer is attached.
        FLexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        RefreshPreview();
        FPreview->setLexer(FLexer);
        FPreview->setText(scheme->SampleSource());
    } else {
        FPreview->clear();
    }
    // Called directly as well, because a row that stays at -1 sends no signal and the controls
    // must still be disabled.
    AttributeChosen();
}

void THighlighterSchemeEditor::AttributeChosen()
{
    if (FLoading)
        return;
    const TSynCustomHighlighter *scheme = CurrentScheme();
    const int row = FAttributes->currentRow();
    // A list row is also the index in Attributes(). Without a valid one the controls are disabled
    // and keep the values they last showed.
    const bool has = scheme && row >= 0 && row < int(scheme->Attributes().size());
    for (QWidget *control : std::initializer_list<QWidget *>{FForeground, FBackground, FBold, FItalic, FUnderline})
        control->setEnabled(has);
    if (!has)
        return;
    const TSynHighlighterAttributes *attribute = scheme->Attributes()[size_t(row)];
    // Without the flag, a change of the Bold box would run AttributeEdited, which reads all the
    // controls: the Italic and Underline states left from the previous attribute would be written
    // into this one.
    FLoading = true;
    FForeground->SetSelected(attribute->Foreground());
    FBackground->SetSelected(attribute->Background());
    FBold->setChecked(attribute->Style().testFlag(TFont::TFontStyle::fsBold));
    FItalic->setChecked(attribute->Style().testFlag(TFont::TFontStyle::fsItalic));
    FUnderline->setChecked(attribute->Style().testFlag(TFont::TFontStyle::fsUnderline));
    FLoading = false;
}

// Writes all five controls into the attribute, whichever of them changed. The attribute belongs to
// the list given to the constructor, so the edit takes effect there at once.
void THighlighterSchemeEditor::AttributeEdited()
{
    if (FLoading)
        return;
    TSynCustomHighlighter *scheme = CurrentScheme();
    const int row = FAttributes->currentRow();
    if (!scheme || row < 0 || row >= int(scheme->Attributes().size()))
        return;
    TSynHighlighterAttributes *attribute = scheme->Attributes()[size_t(row)];
    attribute->SetForeground(FForeground->Selected());
    attribute->SetBackground(FBackground->Selected());
    // Starts from the present style so that flags without a check box here are kept.
    TFont::TFontStyles style = attribute->Style();
    style.setFlag(TFont::TFontStyle::fsBold, FBold->isChecked());
    style.setFlag(TFont::TFontStyle::fsItalic, FItalic->isChecked());
    style.setFlag(TFont::TFontStyle::fsUnderline, FUnderline->isChecked());
    attribute->SetStyle(style);
    RefreshPreview();
}

void THighlighterSchemeEditor::RefreshPreview()
{
    const TSynCustomHighlighter *scheme = CurrentScheme();
    if (!scheme || !FLexer)
        return;
    // The preview shows the scheme as it stands: its own background and plain text colour.
    const TSynHighlighterAttributes *space = SpaceOf(*scheme);
    // Each colour falls back on its own: a whitespace attribute with a background but NoColor as
    // foreground gives that background with black text.
    const TColor background = space && space->Background() != NoColor ? space->Background() : White;
    const TColor text = space && space->Foreground() != NoColor ? space->Foreground() : Black;
    const QColor paper = ToQColor(background);
    const QColor ink = ToQColor(text);
    FPreview->setPaper(paper);
    FPreview->setColor(ink);
    // A TQeltSynLexer was built with the scheme and is handed only the default colours; another
    // lexer is given the scheme anew on each refresh.
    if (auto *own = qobject_cast<TQeltSynLexer *>(FLexer))
        own->SetDefaultColors(paper, ink);
    else
        ApplyKitLexerColors(*scheme, *FLexer, paper, ink, FLexer->defaultFont());
}

// --- row helper ---

std::function<bool(THighlighterSchemeEditor &)> &THighlighterListPropertyHelper::RunSchemeEditor()
{
    // One static function object is returned by reference, so assigning to the result replaces the
    // runner for all later Modify calls.
    static std::function<bool(THighlighterSchemeEditor &)> run = [](THighlighterSchemeEditor &editor) {
        return editor.exec() == QDialog::Accepted;
    };
    return run;
}

void THighlighterListPropertyHelper::SetSchemeList(QListWidget *list)
{
    FSchemeList = list;
}

// Refills the box even if the pointer is unchanged. Modify needs this: from the second accepted
// edit on, it passes the same &FEdited with new content.
void THighlighterListPropertyHelper::SetHighlighters(TQeltSyntaxHighlighterList *value)
{
    FHighlighters = value;
    ShowSchemes();
}

void THighlighterListPropertyHelper::ShowSchemes()
{
    if (!FSchemeList)
        return;
    // Cleared before the null test, so that a null or destroyed list leaves an empty box rather
    // than old names.
    FSchemeList->clear();
    if (!FHighlighters)
        return;
    for (int i = 0; i < FHighlighters->Count(); ++i)
        FSchemeList->addItem(HighlighterDisplayName(*FHighlighters->Items(i)));
}

void THighlighterListPropertyHelper::Modify()
{
    // The dialog changes its list with each edit, so it works on a copy and a cancel leaves
    // FHighlighters as it was. Declared before the dialog, the copy also outlives it.
    TQeltSyntaxHighlighterList copy;
    if (FHighlighters)
        copy.Assign(*FHighlighters);
    THighlighterSchemeEditor editor(copy, FSchemeList ? FSchemeList->window() : nullptr);
    if (FSchemeList && FSchemeList->currentItem())
        editor.SelectScheme(FSchemeList->currentItem()->text());
    // An empty runner counts as a cancel.
    if (!RunSchemeEditor() || !RunSchemeEditor()(editor))
        return;
    // The copy dies on return, so its content moves to the member, whose address stays valid.
    // OnChange comes last so that its handler already finds the new list in Highlighters.
    FEdited.Assign(copy);
    SetHighlighters(&FEdited);
    if (FOnChange)
        FOnChange(this);
}

// --- editor ---

bool TVclHighlighterListPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &) const
{
    // The meta-object is null for types such as int or QString. inherits accepts the list class
    // itself and classes derived from it.
    const QMetaObject *objectClass = propInfo.metaType().metaObject();
    return objectClass && objectClass->inherits(&TQeltSyntaxHighlighterList::staticMetaObject);
}

void TVclHighlighterListPropertyEditor::AddPropertyEditor(const QMetaObject &, const QString &propertyName,
                                                          TObjectEditorHelper &helper, QObject *container,
                                                          TProperty &prop) const
{
    QWidget *row = RowWidget(container);
    auto *outer = new TQeltPanel(row);
    outer->setObjectName(QStringLiteral("pnlHighlighters"));
    RowLayout(row)->AddWidget(outer, TAlign::alClient);
    auto *top = new TQeltPanel(outer);
    RowLayout(outer)->AddWidget(top, TAlign::alTop);
    VclOf(helper).Add(top, [](QObject *target) {
        SetControlHeight(static_cast<QWidget *>(target), UxGuide().GetCommandButtonHeight());
    });
    auto *listHelper = new THighlighterListPropertyHelper(&helper);
    listHelper->SetPropertyName(propertyName);
    auto *modify = new TQeltButton(top);
    modify->setObjectName(QStringLiteral("btnModify"));
    modify->SetCaption(tr("Modify"));
    // A read-only row still lists its schemes; only the way into the scheme editor is hidden.
    modify->setVisible(!prop.IsOn(ReadOnlyAttribute));
    RowLayout(top)->AddWidget(modify, TAlign::alRight);
    SetControlMargins(modify, 0, 0, 0, 0);
    VclOf(helper).Add(modify, [](QObject *target) {
        SetControlWidth(static_cast<QWidget *>(target), UxGuide().GetCommandButtonWidth());
    });
    modify->SetOnClick(TNotifyEvent(listHelper, "Modify", [listHelper](QObject *) { listHelper->Modify(); }));
    auto *schemes = new QListWidget(outer);
    schemes->setObjectName(QStringLiteral("lstSchemes") + propertyName);
    RowLayout(outer)->AddWidget(schemes, TAlign::alClient);
    // The box is set before the binding, since a list that arrived earlier would be stored but not
    // shown.
    listHelper->SetSchemeList(schemes);
    listHelper->SetBinding(listHelper, QStringLiteral("Highlighters"), QStringLiteral("OnChange"));
}

} // namespace Tallowin
