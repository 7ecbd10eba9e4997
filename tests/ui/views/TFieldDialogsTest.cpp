// The field selection and field mapping dialogs through their buttons and lists, their results,
// and their minimum sizes from the layout metrics.
#include "datasets/TDLMemDataSet.h"
#include "platform/dataaccess/TField.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TfrmFieldMapping.h"
#include "ui/views/TfrmSelectFields.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

QStringList Items(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

/// An in-memory dataset with string fields of those names, open.
std::unique_ptr<TDLMemDataSet> DataSetOf(const QStringList &names)
{
    auto dataSet = std::make_unique<TDLMemDataSet>();
    for (const QString &name : names)
        dataSet->AddField(name, TFieldType::ftWideString, 20);
    dataSet->CreateDataSet();
    dataSet->Open();
    return dataSet;
}

} // namespace

class TFieldDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The fakes are installed before a form is built. FGuide keeps its own reference, so the
        // size tests can work out their expected values from the same guide that was handed to the
        // forms.
        FGuide = std::make_shared<TFakeUxGuide>(8, 13);
        UseUxGuide(FGuide);
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
    }

    // --- selection ---

    void OKAndCancelOfTheSelection_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("result");
        // The offered names are a and b. "gone" is not among them, so OK hands back only b, while
        // Cancel returns false and leaves the caller's list as it was, "gone" included.
        QTest::newRow("a name not offered goes on OK")
            << QStringList{"b", "gone"} << "btnOK" << QStringList{"b"} << true;
        QTest::newRow("Cancel keeps the list")
            << QStringList{"b", "gone"} << "btnCancel" << QStringList{"b", "gone"} << false;
    }
    void OKAndCancelOfTheSelection()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, button);
        QFETCH(QStringList, expected);
        QFETCH(bool, result);
        // The click is set up first, because ShowSelectFields does not return until its modal
        // window is closed.
        ClickOnNextModalWindow(button);
        QCOMPARE(ShowSelectFields({"a", "b"}, {}, selected, QStringLiteral("Pick")), result);
        QCOMPARE(selected, expected);
    }

    // There may be fewer display names than fields: c has none and shows its own name. A choice is
    // traced back by its text, so row 1, which stands for b, finds the first field shown as "Same"
    // and gives a.
    void TwoFieldsOfOneDisplayNameGiveTheFirst()
    {
        QStringList selected;
        OnNextModalWindow([](QWidget *window) {
            auto *form = qobject_cast<TfrmSelectFields *>(window);
            QVERIFY(form);
            QCOMPARE(Items(form->AvailableList()), QStringList({"Same", "Same", "c"}));
            form->AvailableList()->setCurrentRow(1);
            form->AddButton()->click();
            form->OkButton()->click();
        });
        QVERIFY(ShowSelectFields({"a", "b", "c"}, {"Same", "Same"}, selected, QStringLiteral("Pick")));
        QCOMPARE(selected, QStringList{"a"});
    }

    void TheButtonsFollowTheLists()
    {
        TfrmSelectFields form;
        // The names are assigned before show(), and a name already selected is left out of the
        // available list: a, b, c without b leaves a and c.
        form.AvailableFieldNames() = QStringList{"a", "b", "c"};
        form.SelectedFieldNames() = QStringList{"b"};
        form.show();
        QCOMPARE(Items(form.AvailableList()), QStringList({"a", "c"}));
        // Add on the last available item: the new last one stays selected on the left.
        form.AvailableList()->setCurrentRow(1);
        form.AddButton()->click();
        QCOMPARE(Items(form.SelectedList()), QStringList({"b", "c"}));
        QCOMPARE(form.AvailableList()->currentItem()->text(), QStringLiteral("a"));
        // The added c becomes the current row on the right. As row 1 of two it is the last, so it
        // can only move up.
        QCOMPARE(form.SelectedList()->currentRow(), 1);
        QVERIFY(!form.MoveDownButton()->isEnabled());
        QVERIFY(form.MoveUpButton()->isEnabled());
        form.SelectedList()->setCurrentRow(0);
        QVERIFY(!form.MoveUpButton()->isEnabled());
        form.MoveDownButton()->click();
        QCOMPARE(form.SelectedFieldNames(), QStringList({"c", "b"}));
        // Double clicks add and remove.
        form.SelectedList()->setCurrentRow(0);
        QListWidgetItem *item = form.SelectedList()->item(0);
        Q_EMIT form.SelectedList()->itemDoubleClicked(item);
        QCOMPARE(form.SelectedFieldNames(), QStringList({"b"}));
        QCOMPARE(form.AvailableList()->currentItem()->text(), QStringLiteral("c"));
        form.AddAllButton()->click();
        // Add all appends what is left, a and c in their available order, behind the b already
        // chosen.
        QCOMPARE(form.SelectedFieldNames(), QStringList({"b", "a", "c"}));
        QVERIFY(!form.AddButton()->isEnabled());
        form.RemoveAllButton()->click();
        QVERIFY(form.SelectedFieldNames().isEmpty());
        QVERIFY(!form.RemoveButton()->isEnabled());
    }

    void TheSelectionsMinimumSizeComesFromTheMetrics()
    {
        TfrmSelectFields form;
        IUxGuide &g = *FGuide;
        const int label = form.findChild<TQeltLabel *>(QStringLiteral("lblAvailable"))->sizeHint().height();
        // From top to bottom: margin, label and its gap, six list buttons with the five gaps
        // between them, then the row of the dialog buttons with its gap and the lower margin.
        const int height = g.GetSpacingDialogBoxMarginVert() + label + g.GetSpacingTextLabelVert() +
                           6 * g.GetCommandButtonHeight() + 5 * g.GetSpacingBetweenButtonsVert() +
                           g.GetCommandButtonHeight() + g.GetSpacingUnrelatedControlsVert() +
                           g.GetSpacingDialogBoxMarginVert();
        // The width is four thirds of the height in whole numbers. Multiplying first matters for
        // the rounding: 301 gives 401, while 301 / 3 * 4 would give 400.
        QCOMPARE(form.minimumSize(), QSize(height * 4 / 3, height));
        QCOMPARE(form.size(), QSize(480, 320));
    }

    // --- mapping ---

    void TheMappingOffersWritableDataFieldsAndMatchesIgnoringCase()
    {
        // The datasets are declared before the form, which gets plain pointers to them, so they
        // are destroyed after it.
        auto source = DataSetOf({"NAME", "other", "\"quoted\""});
        auto dest = DataSetOf({"name", "hidden", "locked", "note"});
        dest->FieldByName(QStringLiteral("hidden"))->SetVisible(false);
        dest->FieldByName(QStringLiteral("locked"))->SetReadOnly(true);
        TfrmFieldMapping form;
        form.SetDataSets(source.get(), dest.get());
        form.Prepare();
        // The pick list starts with an empty entry, the choice of no source, and keeps the quotes
        // that belong to a field name.
        QCOMPARE(form.Grid()->PickList(), QStringList({"", "NAME", "other", "\"quoted\""}));
        QStringList rows;
        TDLMemDataSet &mappings = form.Mappings();
        for (mappings.First(); !mappings.Eof(); mappings.Next())
            rows.append(mappings.FieldByName(QStringLiteral("DestinationField"))->AsString() + u'=' +
                        mappings.FieldByName(QStringLiteral("SourceField"))->AsString());
        // The hidden and locked fields get no row. NAME matches name without regard to case, and
        // the row then holds the spelling of the destination. The note field has no partner and
        // keeps an empty source, which is why SourceFields and DestFields leave it out.
        QCOMPARE(rows, QStringList({"name=name", "note="}));
        QCOMPARE(form.SourceFields(), QStringList{"name"});
        QCOMPARE(form.DestFields(), QStringList{"name"});
        form.ClearAllButton()->click();
        QVERIFY(form.SourceFields().isEmpty());
        form.AutoButton()->click();
        QCOMPARE(form.SourceFields(), QStringList{"name"});
    }

    void TheServiceAnswersOKAndCancel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("expected");
        // Only a exists on both sides, so the automatic match gives one pair. An accepted but
        // empty mapping still counts as OK. Cancel empties both lists, unlike the selection
        // dialog, which keeps its list.
        QTest::newRow("OK") << "btnOK" << false << true << QStringList{"a"};
        QTest::newRow("OK with every source empty") << "btnOK" << true << true << QStringList{};
        QTest::newRow("Cancel empties the lists") << "btnCancel" << false << false << QStringList{};
    }
    void TheServiceAnswersOKAndCancel()
    {
        QFETCH(QString, button);
        QFETCH(bool, clear);
        QFETCH(bool, result);
        QFETCH(QStringList, expected);
        auto source = DataSetOf({"a", "b"});
        auto dest = DataSetOf({"a", "c"});
        // Both lists start with an entry that must not survive, whichever button is clicked.
        QStringList sourceFields{"filled"};
        QStringList destFields{"filled"};
        OnNextModalWindow([button, clear](QWidget *window) {
            auto *form = qobject_cast<TfrmFieldMapping *>(window);
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("Field Mapping"));
            QCOMPARE(form->Description(), QStringLiteral("Map them:"));
            if (clear)
                form->ClearAllButton()->click();
            form->findChild<TQeltButton *>(button)->click();
        });
        TMapFieldsVcl service;
        QCOMPARE(service.DataMapFields(source.get(), dest.get(), sourceFields, destFields, QStringLiteral("Map them:")),
                 result);
        QCOMPARE(sourceFields, expected);
        QCOMPARE(destFields, expected);
    }

    void TheMappingsMinimumSizeComesFromTheMetrics()
    {
        auto source = DataSetOf({"a"});
        TfrmFieldMapping form;
        form.SetDataSets(source.get(), source.get());
        // ArrangeControls is called directly, as this form is never shown. One dataset on both
        // sides is enough for a test of sizes.
        form.ArrangeControls();
        IUxGuide &g = *FGuide;
        const int label = form.findChild<TQeltLabel *>(QStringLiteral("lblDescription"))->sizeHint().height();
        const int bottom =
            g.GetCommandButtonHeight() + g.GetSpacingDialogBoxMarginVert() + g.GetSpacingUnrelatedControlsVert();
        // The width holds four buttons, the three gaps between them and both side margins. The
        // height leaves room for eight button heights between the description and the bottom row.
        QCOMPARE(form.minimumSize(), QSize(4 * g.GetCommandButtonWidth() + 3 * g.GetSpacingBetweenButtonsHorz() +
                                               2 * g.GetSpacingDialogBoxMarginHorz(),
                                           label + g.GetSpacingDialogBoxMarginVert() + bottom +
                                               g.GetSpacingTextLabelVert() + 8 * g.GetCommandButtonHeight()));
    }

    // Prepare needs SetDataSets first; calling it on a new form raises EAssertionFailed.
    void AMappingWithoutDataSetsIsAnAssertion()
    {
        TfrmFieldMapping form;
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, form.Prepare());
    }

private:
    std::shared_ptr<TFakeUxGuide> FGuide;
};

QTEST_MAIN(TFieldDialogsTest)
#include "TFieldDialogsTest.moc"
