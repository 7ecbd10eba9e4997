// The product's data grid offscreen over real tables: alignment by setting and type, edit
// buttons, foreign-key lookups and the table value selector.

#include "tabs/views/TSQLiteDBGrid.h"

#include "../../shell/SettingsTestSupport.h"
#include "datasets/TDLQuery.h"
#include "datasets/TDLTable.h"
#include "schema/TMetadataList.h"
#include "sql/SQLQuoting.h"
#include "support/TTestDatabase.h"
#include "support/views/TFakeViewServices.h"
#include "tabs/views/TfrmTableValueSelector.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TUxGuide.h"

#include <QTest>
#include <QToolButton>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Builds a small SQLite file for each test, opens it through a metadata list and feeds a query's
// result to the grid or the key selector. TGridFixture holds that chain, and a test calls Open
// before it reads cells, settings or buttons. The selector function and the value editors are
// shared by all grids, so init and cleanup set them around each data row. In the script below, the
// single child row has parent_id 2, which is why the tests expect 2 as the starting key.
const char *const SetupSQL =
    "create table parent(id integer primary key, name text);"
    "insert into parent values(1, 'one'), (2, 'two'), (3, 'three');"
    "create table pair(a integer, b integer, primary key(a, b));"
    "create table child(id integer primary key, parent_id integer references parent(id), a integer, b integer,"
    " amount real, price currency, note text, data blob, born date,"
    " foreign key(a, b) references pair(a, b));"
    "insert into child values(1, 2, 1, 1, 2.5, 3.25, 'x', x'00', '2020-01-01');"
    "create view child_view as select * from child;";

// Owns everything a test needs, from the file to the grid. Each data row makes a new one, so an
// edit or a created table does not reach the next row.
struct TGridFixture
{
    // File must exist before the list opens it by name, and the member order ensures that. The
    // grid is wired to the source here while the query is still closed; columns come only with
    // Open.
    TGridFixture() : File(QString::fromLatin1(SetupSQL)), List(&Driver())
    {
        QStringList failures;
        Metadata = List.OpenDatabase(File.FileName, QStringLiteral("data"), false, {}, failures);
        // Drops the connection that ran the script. From here on the tests reach the file through
        // Metadata->Database().
        File.Database.reset();
        Source.SetDataSet(&Query);
        Grid.SetMetadataList(&List);
        Grid.SetDataSource(&Source);
        Grid.resize(900, 300);
    }

    // Detaches the grid while source and query are both still alive, before the members are
    // destroyed.
    ~TGridFixture() { Grid.SetDataSource(nullptr); }

    // Closes the query first, so that database and SQL are set on a closed dataset. LayoutColumns
    // comes last because it needs the fields of the opened result.
    void Open(const QString &sql)
    {
        Query.Close();
        Query.SetDatabase(Metadata->Database());
        Query.SetSQL(QStringList{sql});
        Query.Open();
        Grid.LayoutColumns();
    }

    // Finds a column by its field name, compared with case, and gives -1 if the result has no such
    // field. Positions depend on the SELECT, so tests look them up instead of fixing numbers.
    int Column(const QString &name) const
    {
        for (int i = 0; i < Grid.Model()->columnCount(); ++i) {
            if (Grid.Model()->ColumnField(i)->FieldName() == name)
                return i;
        }
        return -1;
    }

    // Asks the model for the alignment role in row 0, so the result needs at least one row and the
    // name must exist. The role's value is an int holding horizontal and vertical flags together.
    Qt::Alignment CellAlignment(const QString &name) const
    {
        const QModelIndex index = Grid.Model()->index(0, Column(name));
        return Qt::Alignment(Grid.Model()->data(index, Qt::TextAlignmentRole).toInt());
    }

    // Members are destroyed from the bottom up: grid, source, query, list, then file. Keep this
    // order, so that nothing outlives what it points to.
    TTestDatabaseFile File;
    TMetadataList List;
    TDLSQLiteMetadata *Metadata = nullptr;
    TDLQuery Query;
    TDataSource Source;
    TSQLiteDBGrid Grid;
};

} // namespace

class TSQLiteDBGridTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the data functions too, which matters because one of them reads the identifier
    // quote pair from the settings.
    void initTestCase()
    {
        StartApplicationSettings();
        RegisterUxGuide();
    }

    // The cases here see the grid's own rules: no value editors unless a case installs some.
    void init() { GridValueEditors() = {}; }

    // Runs after each data row, also after a failed one. One test installs a selector lambda that
    // captures its locals by reference; left in place, it would refer to dead variables in a later
    // test.
    void cleanup()
    {
        TSQLiteDBGrid::ForeignKeySelector() = &TfrmTableValueSelector::SelectTableValue;
        GridValueEditors() = DefaultGridValueEditors();
    }

    // One column for each kind of field: the numeric ones are expected on the right, text and date
    // on the left.
    void DefaultAlignmentFollowsTheFieldType_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("horizontal");
        QTest::newRow("integer") << "id" << int(Qt::AlignRight);
        QTest::newRow("float") << "amount" << int(Qt::AlignRight);
        QTest::newRow("currency") << "price" << int(Qt::AlignRight);
        QTest::newRow("text") << "note" << int(Qt::AlignLeft);
        QTest::newRow("date") << "born" << int(Qt::AlignLeft);
    }
    void DefaultAlignmentFollowsTheFieldType()
    {
        QFETCH(QString, column);
        QFETCH(int, horizontal);
        TGridFixture fixture;
        fixture.Open(QStringLiteral("select * from child"));
        QVERIFY(fixture.Column(column) >= 0);
        // The masks split the combined flags: right and vertically centred is 0x82, which gives
        // 0x02 for the horizontal part and 0x80 for the vertical part.
        const Qt::Alignment alignment = fixture.CellAlignment(column);
        QCOMPARE(int(alignment & Qt::AlignHorizontal_Mask), horizontal);
        QCOMPARE(int(alignment & Qt::AlignVertical_Mask), int(Qt::AlignVCenter));
    }

    void TheSettingOverridesTheType_data()
    {
        QTest::addColumn<TQeltHorzAlignment>("horz");
        QTest::addColumn<TQeltVertAlignment>("vert");
        QTest::addColumn<int>("alignment");
        QTest::newRow("left top") << TQeltHorzAlignment::taLeftJustify << TQeltVertAlignment::taTopJustify
                                  << int(Qt::AlignLeft | Qt::AlignTop);
        QTest::newRow("right bottom") << TQeltHorzAlignment::taRightJustify << TQeltVertAlignment::taBottomJustify
                                      << int(Qt::AlignRight | Qt::AlignBottom);
        QTest::newRow("center vcenter") << TQeltHorzAlignment::taCenter << TQeltVertAlignment::taVCenter
                                        << int(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // Uses "id" and "note" because their defaults lie on opposite sides. If both show the same
    // alignment, the setting has won over the type. The full value is compared, without masks.
    void TheSettingOverridesTheType()
    {
        QFETCH(TQeltHorzAlignment, horz);
        QFETCH(TQeltVertAlignment, vert);
        QFETCH(int, alignment);
        TGridFixture fixture;
        fixture.Open(QStringLiteral("select * from child"));
        fixture.Grid.SetHorzAlignment(horz);
        fixture.Grid.SetVertAlignment(vert);
        // Open laid the columns out under the old settings, so they are laid out again before the
        // cells are read.
        fixture.Grid.LayoutColumns();
        for (const char *column : {"id", "note"})
            QCOMPARE(int(fixture.CellAlignment(QString::fromLatin1(column))), alignment);
    }

    // The join case selects the same parent_id that has a lookup when child is queried alone; only
    // the second table makes the difference. Column "a" does belong to a foreign key, but to one
    // of two columns.
    void ForeignKeyLookupsOnlyForSingleColumnKeysOfOneTable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("lookup");
        QTest::newRow("single-column key") << "select * from child"
                                           << "parent_id" << true;
        QTest::newRow("plain column") << "select * from child"
                                      << "note" << false;
        QTest::newRow("composite key part") << "select * from child"
                                            << "a" << false;
        QTest::newRow("join") << "select c.parent_id, p.name from child c join parent p on p.id = c.parent_id"
                              << "parent_id" << false;
    }
    void ForeignKeyLookupsOnlyForSingleColumnKeysOfOneTable()
    {
        QFETCH(QString, sql);
        QFETCH(QString, column);
        QFETCH(bool, lookup);
        TGridFixture fixture;
        fixture.Open(sql);
        TField *field = fixture.Query.FieldByName(column);
        QCOMPARE(fixture.Grid.IsForeignKeyField(field), lookup);
        fixture.Grid.SetShowEditButtons(true);
        // Having an editor equals being a foreign key only because init emptied the value editors;
        // an installed one could give a plain column an editor as well.
        QCOMPARE(fixture.Grid.ColumnHasEditor(fixture.Column(column)), lookup);
    }

    void EditButtonsFollowTheSettingAndTheResult_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("showEditButtons");
        QTest::addColumn<bool>("shown");
        QTest::newRow("table, on") << "select * from child" << true << true;
        QTest::newRow("table, off") << "select * from child" << false << false;
        QTest::newRow("view, on") << "select * from child_view" << true << false;
    }
    // The view returns the same columns as child, so its row shows that the source of the result
    // decides, not the column name.
    void EditButtonsFollowTheSettingAndTheResult()
    {
        QFETCH(QString, sql);
        QFETCH(bool, showEditButtons);
        QFETCH(bool, shown);
        TGridFixture fixture;
        // A child widget of a hidden parent is never visible, so without this the button check
        // would fail for the case that expects it.
        fixture.Grid.show();
        fixture.Open(sql);
        fixture.Grid.SetShowEditButtons(showEditButtons);
        fixture.Grid.LayoutColumns();
        const int column = fixture.Column(QStringLiteral("parent_id"));
        fixture.Grid.View()->setCurrentIndex(fixture.Grid.Model()->index(0, column));
        QCOMPARE(fixture.Grid.EditButton()->isVisible(), shown);
        // The other columns have no editor until the value editors are installed.
        fixture.Grid.View()->setCurrentIndex(fixture.Grid.Model()->index(0, fixture.Column(QStringLiteral("note"))));
        QVERIFY(!fixture.Grid.EditButton()->isVisible());
    }

    // An invalid QVariant stands for a cancelled selection.
    void TheEditButtonPutsTheChosenParentKeyIntoTheField_data()
    {
        QTest::addColumn<QVariant>("chosen");
        QTest::addColumn<bool>("changed");
        QTest::newRow("another row") << QVariant(3) << true;
        QTest::newRow("cancelled") << QVariant() << false;
    }
    void TheEditButtonPutsTheChosenParentKeyIntoTheField()
    {
        QFETCH(QVariant, chosen);
        QFETCH(bool, changed);
        TGridFixture fixture;
        fixture.Grid.show();
        fixture.Open(QStringLiteral("select * from child"));
        fixture.Grid.SetShowEditButtons(true);
        fixture.Grid.LayoutColumns();
        QString askedTable;
        QString askedField;
        QVariant askedValue;
        // Replaces the modal selector, so the click returns without a window. It records what the
        // grid asked for before it writes to value, since value is passed by reference and serves
        // as both input and output.
        TSQLiteDBGrid::ForeignKeySelector() = [&](TDLSQLiteDatabase *, const QString &table, QVariant &value,
                                                  const QString &field) {
            askedTable = table;
            askedField = field;
            askedValue = value;
            if (!chosen.isValid())
                return false;
            value = chosen;
            return true;
        };
        fixture.Grid.View()->setCurrentIndex(
            fixture.Grid.Model()->index(0, fixture.Column(QStringLiteral("parent_id"))));
        QTest::mouseClick(fixture.Grid.EditButton(), Qt::LeftButton);
        QCOMPARE(askedTable, QStringLiteral("parent"));
        QCOMPARE(askedField, QStringLiteral("id"));
        QCOMPARE(askedValue.toInt(), 2);
        TField *field = fixture.Query.FieldByName(QStringLiteral("parent_id"));
        // A chosen key leaves the dataset in edit state with 3 in the field, not yet posted.
        // Cancelling must not even start an edit, and the field stays 2.
        QCOMPARE(fixture.Query.State() == TDataSetState::dsEdit, changed);
        QCOMPARE(field->AsInteger(), changed ? 3 : 2);
    }

    // The selector always starts at key 2, so moving to 2 counts as no change and returns false,
    // while 3 or 1 returns true.
    void TheSelectorNamesTheKeyAndReturnsOnlyADifferentValue_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("moveTo");
        QTest::addColumn<bool>("result");
        QTest::newRow("same row") << "parent"
                                  << "id"
                                  << "Select foreign key  parent.id" << 2 << false;
        QTest::newRow("other row") << "parent"
                                   << "id"
                                   << "Select foreign key  parent.id" << 3 << true;
        // Names that need quotes get the quote pair the settings choose.
        const QString pair = IdentifierQuotePair();
        QTest::newRow("quoted names") << "odd table"
                                      << "key col"
                                      << "Select foreign key  " + QuoteWithPair(QStringLiteral("odd table"), pair) +
                                             "." + QuoteWithPair(QStringLiteral("key col"), pair)
                                      << 1 << true;
    }
    void TheSelectorNamesTheKeyAndReturnsOnlyADifferentValue()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, caption);
        QFETCH(int, moveTo);
        QFETCH(bool, result);
        TGridFixture fixture;
        // Created for each data row, though only the quoted case opens it. It needs a key 2 as the
        // start row and a key 1 to move to.
        fixture.Metadata->Database()->Execute(
            QStringLiteral("create table \"odd table\"(\"key col\" integer primary key, v text);"
                           "insert into \"odd table\" values(1, 'a'), (2, 'b');"));
        QString shownCaption;
        QVariant shownValue;
        // Must be set up before SelectTableValue, which does not return until its modal window
        // closes. The handler reads the current value before Locate moves the row, so shownValue
        // proves that the form opened on the key passed in.
        OnNextModalWindow([&](QWidget *window) {
            auto *form = qobject_cast<TfrmTableValueSelector *>(window);
            if (!form)
                return;
            shownCaption = form->windowTitle();
            shownValue = form->CurrentValue();
            form->Query()->Locate(column, moveTo, {});
            QTest::mouseClick(form->OKButton(), Qt::LeftButton);
        });
        QVariant value = 2;
        QCOMPARE(TfrmTableValueSelector::SelectTableValue(fixture.Metadata->Database(), table, value, column), result);
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownValue.toInt(), 2);
        // For "other row", value goes from 2 to 3; for "same row" the call returns false and value
        // is still 2.
        QCOMPARE(value.toInt(), result ? moveTo : 2);
    }

    // The key press is arranged first because the call blocks in the modal window. The caller's
    // value has to survive a cancel unchanged.
    void EscapeClosesTheSelectorWithoutAValue()
    {
        TGridFixture fixture;
        PressKeyOnNextModalWindow(Qt::Key_Escape);
        QVariant value = 1;
        QVERIFY(!TfrmTableValueSelector::SelectTableValue(fixture.Metadata->Database(), QStringLiteral("parent"), value,
                                                          QStringLiteral("id")));
        QCOMPARE(value.toInt(), 1);
    }

    // No handler waits for a modal window here, so the exception has to leave the call before a
    // window starts waiting for the user.
    void AMissingParentTableReachesTheCaller()
    {
        TGridFixture fixture;
        QVariant value = 1;
        QVERIFY_THROWS_EXCEPTION(std::exception, TfrmTableValueSelector::SelectTableValue(fixture.Metadata->Database(),
                                                                                          QStringLiteral("missing"),
                                                                                          value, QStringLiteral("id")));
    }
};

QTEST_MAIN(TSQLiteDBGridTest)
#include "TSQLiteDBGridTest.moc"
