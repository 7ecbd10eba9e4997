/*
 * Checks a theme preview widget pixel by pixel, and the property editor that pairs it with a combo
 * box. The preview tests set a skin name and a size, grab the widget into an image and compare
 * single pixels with the skin painter's colours, at positions worked out from the preview's line
 * height. The editor tests build an object editor over a small two-property object, find the combo
 * and the preview by object name, and follow a value between the controls, the helper's buffer and
 * the source. Editor registration happens once, before the first test.
 */
#include "shell/views/TVclThemePropertyEditor.h"

#include "foundation/ECustomException.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/TStringProperty.h"
#include "objecteditor/views/TVclHelper.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "shell/views/TThemePreview.h"
#include "support/TestPropertyMacro.h"
#include "support/views/ObjectEditorTestSupport.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TSkinPainter.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QTest>

#include <cmath>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// The two skins of a theme setting.
class TLook : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString DarkTheme READ DarkTheme WRITE SetDarkTheme)
    Q_PROPERTY(QString Other READ Other WRITE SetOther)
public:
    // Q_INVOKABLE lets a TLook be created from its meta-object alone, through
    // QMetaObject::newInstance.
    Q_INVOKABLE explicit TLook(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    // Supplies the getter and setter that the Q_PROPERTY line above names, so the spelling must
    // agree in both places.
    TALLOWIN_TEST_PROPERTY(QString, DarkTheme)
    TALLOWIN_TEST_PROPERTY(QString, Other)

private:
    QString FDarkTheme;
    QString FOther;
};

/// DarkTheme as a list of skins shown by the theme editor.
class TLookContext : public TObjectEditorContext
{
public:
    // Ignores the meta-object and builds the same two rows each time. Attributes and Items are
    // read here, so a test that changes them has to do so before the model is created.
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &) override
    {
        std::unique_ptr<TObjectViewModel> model = MakeEmbeddedModel();
        auto *row = model->Add<TPickListProperty>(QStringLiteral("DarkTheme"), Attributes);
        row->SetEditorType(TPickListProperty::TPickListEditorType::plDropDownList);
        row->SetItems(Items);
        // The editor class is set by hand because the theme editor's HandlesProperty does not
        // claim this property by itself.
        row->SetEditorClass(&TVclThemePropertyEditor::staticMetaObject);
        // A row that is no pick list, which ARowOfAnotherKindIsAnInvalidCast hands to the theme
        // editor.
        model->Add<TStringProperty>(QStringLiteral("Other"), QStringLiteral("Label=Other"));
        return model;
    }

    QString Attributes = QStringLiteral("Label=Dark theme");
    // Holds a single skin on purpose: any other name, such as DeepWhite or OldSkin, becomes a
    // second entry at index 1.
    QStringList Items = {QStringLiteral("DeepBlack")};
};

// QWidget::grab renders a widget that was never shown, so the tests need no visible window. The
// fixed RGB32 format has no alpha, which lets pixels compare equal to opaque skin colours.
QImage Grab(TThemePreview &preview)
{
    return preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor Pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// Whether any pixel of the rectangle differs from colour.
bool AnyOtherThan(const QImage &image, const QRect &rect, const QColor &colour)
{
    // QRect::bottom and right are inclusive, hence the <=. A rectangle 20 high from y = 6 covers 6
    // to 25. An empty rectangle skips the loops and gives false.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (QColor(image.pixel(x, y)) != colour)
                return true;
        }
    }
    return false;
}

} // namespace

// The theme rows: the preview as an image, and the combo with its preview as a user meets them.
class TVclThemePropertyEditorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot once before the others.
    void initTestCase()
    {
        UseObjectEditorTestServices();
        RegisterVclObjectEditor(&RegisterThemePropertyEditor);
    }

    void ClaimsNothingAndSitsBetweenTheCommandAndTheFontEditors()
    {
        TVclThemePropertyEditor editor;
        TPickListProperty row;
        const QMetaProperty info =
            TLook::staticMetaObject.property(TLook::staticMetaObject.indexOfProperty("DarkTheme"));
        QVERIFY(!editor.HandlesProperty(info, row));
        QCOMPARE(editor.GetHeightUnits(row), 7);
        QVERIFY(!editor.RequiresSeparators());
        QStringList names;
        for (const QMetaObject *editorClass : RegisteredPropertyEditors())
            names.append(QString::fromLatin1(editorClass->className()));
        const qsizetype theme = names.indexOf(QStringLiteral("Tallowin::TVclThemePropertyEditor"));
        // indexOf gives -1 for a missing name, so > 0 demands both that the editor is registered
        // and that another stands before it. Without this check, at(theme - 1) could be asked for
        // an invalid index.
        QVERIFY(theme > 0);
        QCOMPARE(names.at(theme - 1), QStringLiteral("Tallowin::TVclCommandPropertyEditor"));
        // value() returns an empty string past the end of the list, so a missing successor fails
        // the comparison instead of asserting.
        QCOMPARE(names.value(theme + 1), QStringLiteral("Tallowin::TVclFontPropertyEditor"));
    }

    void TheEmptyNamePaintsTheButtonFaceOnly()
    {
        TThemePreview preview;
        QCOMPARE(preview.size(), QSize(240, 160));
        // With this attribute Qt does not clear the background first, so the widget has to paint
        // all of its pixels itself, even when the name is empty.
        QVERIFY(preview.testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage image = Grab(preview);
        QVERIFY(!AnyOtherThan(image, image.rect(), preview.palette().color(QPalette::Button)));
    }

    void TheGridNeedsThreeLinesAndEighteenPixels_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("header");
        // The limit is 6 inset + 2 lines of band + 6 gap + 1 line of header + 6 inset. With a line
        // of 20 pixels, a height of 78 leaves 78 - 6 - 52 = 20 pixels for the header, while 77
        // leaves 19, one too few.
        QTest::newRow("3 L + 17: the band only") << 17 << false;
        QTest::newRow("3 L + 18: the header") << 18 << true;
    }
    void TheGridNeedsThreeLinesAndEighteenPixels()
    {
        QFETCH(int, extra);
        QFETCH(bool, header);
        TThemePreview preview;
        preview.SetThemeName(QStringLiteral("DeepWhite"));
        const int line = preview.LineHeight();
        QCOMPARE(line, preview.fontMetrics().boundingRect(QStringLiteral("Wg")).height() + 4);
        preview.resize(240, 3 * line + extra);
        const QImage image = Grab(preview);
        const std::unique_ptr<TSkinPainter> skin = GetSkinPainter(QStringLiteral("DeepWhite"));
        const QColor panel = skin->Color(TSkinColor::PanelContent);
        // The band: two lines of default content below the 6-pixel inset, with its SQL text.
        QCOMPARE(Pixel(image, 120, 6 + 2 * line - 1), skin->Color(TSkinColor::DefaultContent));
        QVERIFY(AnyOtherThan(image, QRect(10, 6, 100, line), skin->Color(TSkinColor::DefaultContent)));
        // With a line of 20 the band covers y = 6 to 45, so 45 still has the band's colour and 46
        // is the first row of panel content.
        QCOMPARE(Pixel(image, 120, 6 + 2 * line), panel);
        // Under it only panel content, unless the grid's header fits.
        const int gridTop = 6 + 2 * line + 6;
        // Leaves out the 30 pixels inside the right inset, the side where the scroll bar strip is
        // drawn.
        const QRect below(6, gridTop, 240 - 12 - 30, preview.height() - 6 - gridTop);
        QCOMPARE(AnyOtherThan(image, below, panel), header);
    }

    void ShowsWholeRowsAlternatingAndNoPartialOne()
    {
        TThemePreview preview;
        preview.SetThemeName(QStringLiteral("DeepWhite"));
        const int line = preview.LineHeight();
        // Room for four whole rows and half of a fifth (an even one, which would show).
        const int gridTop = 6 + 2 * line + 6;
        const int dataTop = gridTop + line + 2;
        // With a line of 20, dataTop is 52 + 20 + 2 = 74 and the height 74 + 80 + 10 + 6 = 170.
        // Four rows fill y = 74 to 153, and the 10 pixels from 154 to 163 are too few for a fifth.
        preview.resize(240, dataTop + 4 * line + line / 2 + 6);
        const QImage image = Grab(preview);
        const std::unique_ptr<TSkinPainter> skin = GetSkinPainter(QStringLiteral("DeepWhite"));
        const int strip = preview.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &preview);
        // Three pixels left of the scroll bar strip, at the far end of the row from the name in
        // its first cell.
        const int x = 240 - 6 - strip - 3;
        for (int j = 0; j < 4; ++j) {
            const QColor expected = skin->Color(j % 2 == 0 ? TSkinColor::GridEvenRow : TSkinColor::GridOddRow);
            // The first and the last pixel line of each row are both checked, so a row that is
            // shifted or too short is noticed.
            QCOMPARE(Pixel(image, x, dataTop + j * line), expected);
            QCOMPARE(Pixel(image, x, dataTop + j * line + line - 1), expected);
            // Each row names itself in its first cell.
            QVERIFY(AnyOtherThan(image, QRect(6, dataTop + j * line, 60, line), expected));
        }
        // If these two colours were equal, the next checks could not tell a partial fifth row from
        // empty grid content.
        QVERIFY(skin->Color(TSkinColor::GridEvenRow) != skin->Color(TSkinColor::GridContent));
        QCOMPARE(Pixel(image, x, dataTop + 4 * line), skin->Color(TSkinColor::GridContent));
        QCOMPARE(Pixel(image, x, preview.height() - 7), skin->Color(TSkinColor::GridContent));
    }

    void TheThumbRunsFromTwentyToSixtyPercent()
    {
        TThemePreview preview;
        preview.SetThemeName(QStringLiteral("DeepWhite"));
        preview.resize(240, 200);
        const QImage image = Grab(preview);
        const std::unique_ptr<TSkinPainter> skin = GetSkinPainter(QStringLiteral("DeepWhite"));
        const int line = preview.LineHeight();
        const int strip = preview.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &preview);
        const int x = 240 - 6 - strip / 2;
        const int top = 6 + 2 * line + 6;
        const int height = 200 - 6 - top;
        // With a line of 20, top is 52 and height 142. The thumb starts at 52 + lround(28.4) = 80
        // and ends before 52 + lround(85.2) = 137, so it covers y = 80 to 136. The rounding here
        // must match the painting code, since the checks sit on the exact edges.
        const int thumbTop = top + int(std::lround(height * 0.2));
        const int thumbBottom = top + int(std::lround(height * 0.6));
        const QColor thumb = skin->Color(TSkinColor::ScrollThumb);
        const QColor background = skin->Color(TSkinColor::ScrollBarBackground);
        QCOMPARE(Pixel(image, x, top), background);
        QCOMPARE(Pixel(image, x, thumbTop - 1), background);
        QCOMPARE(Pixel(image, x, thumbTop), thumb);
        QCOMPARE(Pixel(image, x, thumbBottom - 1), thumb);
        QCOMPARE(Pixel(image, x, thumbBottom), background);
        QCOMPARE(Pixel(image, x, 200 - 7), background);
        // The strip stops at the bottom inset: y = 193 is its last pixel line and 194 is panel
        // content again.
        QCOMPARE(Pixel(image, x, 200 - 6), skin->Color(TSkinColor::PanelContent));
    }

    void RepaintsOnlyOnAChange()
    {
        TThemePreview preview;
        preview.SetThemeName(QStringLiteral("DeepBlack"));
        const QImage black = Grab(preview);
        preview.SetThemeName(QStringLiteral("DeepBlack"));
        QCOMPARE(preview.ThemeName(), QStringLiteral("DeepBlack"));
        preview.SetThemeName(QStringLiteral("DeepWhite"));
        // QImage compares contents, so one differing pixel is enough.
        QVERIFY(Grab(preview) != black);
    }

    void ANameNotAmongTheItemsIsAppendedAndSelected()
    {
        auto context = std::make_shared<TLookContext>();
        // The source is declared before the panel, so the panel and its controls are destroyed
        // first.
        TLook look;
        look.SetDarkTheme(QStringLiteral("OldSkin"));
        QWidget panel;
        Build(panel, context, &look);
        auto *combo = panel.findChild<TQeltComboBox *>(QStringLiteral("cbxDarkTheme"));
        QVERIFY(combo);
        QCOMPARE(combo->Items(), QStringList({"DeepBlack", "OldSkin"}));
        // Items offers only DeepBlack at index 0, so the appended OldSkin lands at 1.
        QCOMPARE(combo->ItemIndex(), 1);
        QCOMPARE(combo->Text(), QStringLiteral("OldSkin"));
        QCOMPARE(combo->Style(), TQeltComboBox::TComboBoxStyle::csDropDownList);
        QCOMPARE(combo->DropDownCount(), 20);
        QVERIFY(combo->isEnabled());
        QCOMPARE(panel.findChild<TThemePreview *>(QStringLiteral("pvwDarkTheme"))->ThemeName(),
                 QStringLiteral("OldSkin"));
    }

    void ChoosingASkinWritesThePropertyAndRepaintsThePreview()
    {
        auto context = std::make_shared<TLookContext>();
        TLook look;
        look.SetDarkTheme(QStringLiteral("DeepWhite"));
        QWidget panel;
        TVclHelper *helper = Build(panel, context, &look);
        auto *combo = panel.findChild<TQeltComboBox *>(QStringLiteral("cbxDarkTheme"));
        auto *preview = panel.findChild<TThemePreview *>(QStringLiteral("pvwDarkTheme"));
        // The editor must give the preview more than the height at which the grid header first
        // appears.
        QVERIFY(preview->height() > 3 * preview->LineHeight() + 18);
        // The first pixel line of the band's second text line. The expected colours below are the
        // default content of the two skins, pure white and pure black.
        const int bandY = 6 + preview->LineHeight();
        QCOMPARE(Pixel(Grab(*preview), preview->width() / 2, bandY), QColor(255, 255, 255));
        // The user picks the first entry with the keyboard.
        combo->setFocus();
        // DeepWhite was appended at index 1, so one step up selects DeepBlack at index 0.
        QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(combo->Text(), QStringLiteral("DeepBlack"));
        // The edit is looked for in the helper's buffer, not in look. The pointer is fetched while
        // a source is set and is not used after SetSource(nullptr).
        auto *buffer = qobject_cast<TLook *>(helper->Buffer());
        QCOMPARE(buffer->DarkTheme(), QStringLiteral("DeepBlack"));
        QCOMPARE(preview->ThemeName(), QStringLiteral("DeepBlack"));
        QCOMPARE(Pixel(Grab(*preview), preview->width() / 2, bandY), QColor(0, 0, 0));
        // A change from code reaches the combo and the preview.
        buffer->SetDarkTheme(QStringLiteral("DeepWhite"));
        QCOMPARE(combo->Text(), QStringLiteral("DeepWhite"));
        QCOMPARE(preview->ThemeName(), QStringLiteral("DeepWhite"));
        // Without a source the controls no longer follow.
        helper->SetSource(nullptr);
        QCOMPARE(combo->Text(), QString());
        look.SetDarkTheme(QStringLiteral("DeepBlack"));
        // Both controls fell back to the empty name, and a later change to the old source must not
        // bring a skin back.
        QCOMPARE(preview->ThemeName(), QString());
    }

    void AReadOnlyRowDisablesTheCombo()
    {
        auto context = std::make_shared<TLookContext>();
        // Has to be set before Build, because CreateViewModel copies the attributes into the row.
        context->Attributes = QStringLiteral("Label=Dark theme,ReadOnly=True");
        TLook look;
        QWidget panel;
        Build(panel, context, &look);
        QVERIFY(!panel.findChild<TQeltComboBox *>(QStringLiteral("cbxDarkTheme"))->isEnabled());
    }

    void ARowOfAnotherKindIsAnInvalidCast()
    {
        TVclThemePropertyEditor editor;
        TLookContext context;
        std::unique_ptr<TObjectViewModel> model = context.CreateViewModel(TLook::staticMetaObject);
        QWidget row;
        // Calls the editor directly with the string row, without a helper or a panel. The model
        // owns the row and stays alive through the call.
        QCOMPARE(AddPropertyEditorError(editor, TLook::staticMetaObject,
                                        *model->GetPropertyByName(QStringLiteral("Other")), &row),
                 QStringLiteral("Invalid class typecast"));
    }

private:
    // Not a slot, so Qt Test does not run it as a test. The fixed 500 by 400 size gives each
    // editor test the same layout space.
    TVclHelper *Build(QWidget &panel, const std::shared_ptr<TLookContext> &context, TLook *source)
    {
        return BuildObjectEditor(panel, TLook::staticMetaObject, context, source, QSize(500, 400));
    }
};

// Supplies main with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT classes are defined in this source file, not in a header.
QTEST_MAIN(TVclThemePropertyEditorTest)
#include "TVclThemePropertyEditorTest.moc"
