// The JSON editor as a user meets it on a real table: storage detection, NULL and cleared values,
// line breaks, invalid JSON refused, Format, read-only cells, the validity query's rhythm, and
// JSONB on a library without it. Built twice: on Debian's SQLite and, with
// TALLOWIN_JSON_TEST_CIPHER, on SQLCipher (no JSON functions at all).
#include "values/views/TfrmJsonView.h"

#include "ValueEditorTestSupport.h"
#include "datasets/JsonHelpers.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltStatusBar.h"
#include "ui/views/TQeltSynMemo.h"

#include <QApplication>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// QTest carries data columns as meta types, so the enum needs this before addColumn and QFETCH can
// use it. The macro specialises a template and has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(Tallowin::TJsonFieldStorage)

namespace {

#ifdef TALLOWIN_JSON_TEST_CIPHER
// The test bodies are the same for either build and call Library(), so the choice of SQLite
// library is made only here.
TSQLite3Driver &Library()
{
    return Driver(QStringLiteral("libsqlcipher.so.0"));
}
#else
TSQLite3Driver &Library()
{
    return Driver();
}
#endif

/// Runs action on the JSON editor once its text is in, then clicks button (none: the action closes).
void OnJsonEditor(std::function<void(TfrmJsonView &)> action, const QString &button = QStringLiteral("btnOK"))
{
    // This has to be queued before EditJson is called, because the modal dialog holds the test
    // until something closes it. The action runs after this function has returned, so it is moved
    // into the lambda. The locals it captures by reference belong to the calling test and outlive
    // the dialog.
    OnNextModalWindow([action = std::move(action), button](QWidget *window) {
        auto *form = qobject_cast<TfrmJsonView *>(window);
        QVERIFY(form);
        // The text may arrive after the window shows. QTRY_VERIFY keeps the event loop running
        // until it is in, so the action never works on a half-filled editor.
        QTRY_VERIFY(form->Loaded());
        action(*form);
        if (!button.isEmpty())
            form->findChild<TQeltButton *>(button)->click();
    });
}

// The tests read three panels: 0 says whether the text is modified, 3 how the value is stored and
// 4 whether the text is valid JSON.
QString Panel(TfrmJsonView &form, int index)
{
    return form.StatusBar()->Panel(index)->text();
}

void Replace(TfrmJsonView &form, const QString &text)
{
    // With everything selected the next call swaps the whole text; in an empty editor it simply
    // inserts. Either way it counts as a user's edit, which LoadText does not.
    form.SynMemo()->selectAll();
    form.SynMemo()->replaceSelectedText(text);
}

} // namespace

// Most tests queue an action with OnJsonEditor, let EditJson run it, then check the dataset's
// state, the recorded messages and the stored bytes. QTest calls the private slots, feeding a test
// from the slot of the same name ending in _data. The first branch needs a library with JSON
// functions, the #else branch one without.
class TfrmJsonViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The services are one shared object, and tests compare its message list by exact size, so a
    // message left by an earlier test or data row would fail them.
    void init() { TValueEditorServices::Instance().Reset(); }

#ifndef TALLOWIN_JSON_TEST_CIPHER
    void DetectsHowAValueIsHeld_data()
    {
        QTest::addColumn<QString>("declared");
        // This is an SQL expression, not a plain string, which is why text values carry their own
        // quotes and null, x'..' and cast(..) work.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("detected");
        QTest::addColumn<TJsonFieldStorage>("storage");
        QTest::addColumn<bool>("canEdit");
        QTest::newRow("json text") << "text"
                                   << "'{\"a\":1}'" << true << TJsonFieldStorage::jfText << true;
        // Text that is not JSON is not detected, yet it may still be opened, so that a user can
        // turn it into JSON.
        QTest::newRow("plain text") << "text"
                                    << "'hello'" << false << TJsonFieldStorage::jfText << true;
        // NULL has no content to judge, so the declared type decides: blob gives jfBinary here,
        // text gives jfText in the next row.
        QTest::newRow("null blob") << "blob"
                                   << "null" << true << TJsonFieldStorage::jfBinary << true;
        QTest::newRow("null text") << "text"
                                   << "null" << true << TJsonFieldStorage::jfText << true;
        // What counts is the content: JSON text cast to a blob is reported as jfText, not as
        // JSONB.
        QTest::newRow("json in a blob") << "blob"
                                        << "cast('[1,2]' as blob)" << true << TJsonFieldStorage::jfText << true;
        QTest::newRow("jsonb needs 3.45") << "blob"
                                          << "x'13'" << false << TJsonFieldStorage::jfText << false;
        QTest::newRow("bytes") << "blob"
                               << "x'00ff'" << false << TJsonFieldStorage::jfText << false;
        // A bare 5 would be valid JSON as text, but an integer cell is neither detected nor
        // editable.
        QTest::newRow("integer") << "integer"
                                 << "5" << false << TJsonFieldStorage::jfText << false;
    }
    void DetectsHowAValueIsHeld()
    {
        QFETCH(QString, declared);
        QFETCH(QString, value);
        QFETCH(bool, detected);
        QFETCH(TJsonFieldStorage, storage);
        QFETCH(bool, canEdit);
        TValueTable table(declared, value, Library());
        // Starting from jfBinary shows that DetectStorage sets the result even when it returns
        // false: the undetected rows expect jfText.
        TJsonFieldStorage found = TJsonFieldStorage::jfBinary;
        QCOMPARE(TfrmJsonView::DetectStorage(table.Value(), table.File.Database.get(), found), detected);
        QCOMPARE(found, storage);
        QCOMPARE(TfrmJsonView::CanEdit(table.Value(), table.File.Database.get(), found), canEdit);
        // Without a database nothing is detected, even for the rows that hold JSON; likewise
        // CanEdit refuses a null field.
        QCOMPARE(TfrmJsonView::DetectStorage(table.Value(), nullptr, found), false);
        QCOMPARE(TfrmJsonView::CanEdit(nullptr, table.File.Database.get(), found), false);
    }

    void ANullBlobOpensAsJsonbAndCannotBeEncodedHere()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("null"), Library());
        TJsonFieldStorage storage = TJsonFieldStorage::jfText;
        QVERIFY(TfrmJsonView::DetectStorage(table.Value(), table.File.Database.get(), storage));
        QCOMPARE(storage, TJsonFieldStorage::jfBinary);
        QString storagePanel;
        // The placeholder tells an editor that opened empty from an action that never ran.
        QString shownText = QStringLiteral("?");
        OnJsonEditor([&](TfrmJsonView &form) {
            storagePanel = Panel(form, 3);
            shownText = form.EditorText();
            // The new text is valid JSON, so what fails after OK is the encoding and not the
            // validity check.
            Replace(form, QStringLiteral("[1]"));
        });
        QStringList prepared;
        // The hook is set after DetectStorage, so the list holds only what EditJson prepares. It
        // is cleared straight afterwards because it refers to a local and would also record the
        // query behind Stored().
        table.File.Database->BeforePrepare = [&](TDLSQLiteDatabase *, const QString &sql) { prepared.append(sql); };
        TfrmJsonView::EditJson(table.Value(), table.File.Database.get(), storage);
        table.File.Database->BeforePrepare = nullptr;
        QCOMPARE(storagePanel, QStringLiteral("Stored as JSONB"));
        QCOMPARE(shownText, QString());
        const auto &messages = *TValueEditorServices::Instance().Messages;
        QCOMPARE(messages.Texts.size(), 1);
        QVERIFY(messages.Texts.front().startsWith(
            QStringLiteral("This value could not be encoded as JSONB; nothing was written.")));
        QCOMPARE(messages.Types.front(), TMsgDlgType::mtError);
        // The missing function is known beforehand: no statement calling jsonb( is even tried.
        QVERIFY2(!prepared.join(u'|').contains(QStringLiteral("jsonb(")), qPrintable(prepared.join(u'|')));
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
        // Stored() gives the SQLite type, a colon and the bytes in hex, so NULL has nothing after
        // the colon.
        QCOMPARE(table.Stored(), QStringLiteral("null:"));
    }

    void ANullBlobConfirmedEmptyWritesNothing()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("null"), Library());
        // The empty action leaves the text alone and OK is clicked. An untouched empty editor must
        // leave NULL as it is.
        OnJsonEditor([](TfrmJsonView &){});
        TfrmJsonView::EditJson(table.Value(), table.File.Database.get(), TJsonFieldStorage::jfBinary);
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
    }

    void ClearingAValueSetsItNull()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("'[1, 2]'"), Library());
        OnJsonEditor([](TfrmJsonView &form) {
            form.ClearButton()->click();
            QCOMPARE(Panel(form, 0), QStringLiteral("Modified"));
        });
        TfrmJsonView::EditJson(table.Value(), table.File.Database.get(), TJsonFieldStorage::jfText);
        // EditJson only fills the field; the row reaches the table with Post, so Stored() is read
        // after it.
        table.DataSet->Post();
        QCOMPARE(table.Stored(), QStringLiteral("null:"));
    }

    void ConfirmedJsonKeepsItsLineBreaks_data()
    {
        QTest::addColumn<QString>("valueSQL");
        QTest::addColumn<QString>("stored");
        // [1,<break>2] becomes [1,<break>3].
        QTest::newRow("LF") << "'[1,' || char(10) || '2]'"
                            << "text:5B312C0A335D";
        QTest::newRow("CR") << "'[1,' || char(13) || '2]'"
                            << "text:5B312C0D335D";
        // Mixed breaks are not kept one by one: the lone LF and the CR LF both come back as CR LF,
        // 0D0A.
        QTest::newRow("mixed") << "'[1,' || char(10) || '2' || char(13, 10) || ']'"
                               << "text:5B312C0D0A330D0A5D";
    }
    void ConfirmedJsonKeepsItsLineBreaks()
    {
        QFETCH(QString, valueSQL);
        QFETCH(QString, stored);
        TValueTable table(QStringLiteral("text"), valueSQL, Library());
        // Changing 2 to 3 makes this a real edit, since confirming unchanged text would write
        // nothing.
        OnJsonEditor([](TfrmJsonView &form) { Replace(form, form.EditorText().replace(u'2', u'3')); });
        TfrmJsonView::EditJson(table.Value(), table.File.Database.get(), TJsonFieldStorage::jfText);
        table.DataSet->Post();
        QCOMPARE(table.Stored(), stored);
    }

    void InvalidJsonIsRefusedAndTheDialogStaysOpen()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("'[1]'"), Library());
        bool stayedOpen = false;
        QString validity;
        OnJsonEditor(
            [&](TfrmJsonView &form) {
                Replace(form, QStringLiteral("[1"));
                // The verdict is worked out from the event loop after the edit, so it has to be
                // waited for.
                QTRY_COMPARE(Panel(form, 4), QStringLiteral("Not valid JSON"));
                validity = Panel(form, 4);
                form.OKButton()->click();
                stayedOpen = form.isVisible();
                // OK was refused, so the action closes the dialog itself; the empty button name
                // below keeps the helper from clicking one.
                QTest::keyClick(&form, Qt::Key_Escape);
            },
            QString());
        TfrmJsonView::EditJson(table.Value(), table.File.Database.get(), TJsonFieldStorage::jfText);
        QVERIFY(stayedOpen);
        QCOMPARE(validity, QStringLiteral("Not valid JSON"));
        const auto &messages = *TValueEditorServices::Instance().Messages;
        QCOMPARE(messages.Texts, QStringList{QStringLiteral("This is not valid JSON, so SQLite would not store it as "
                                                            "JSON.\r\n\r\nCorrect it, or Cancel to leave the value "
                                                            "as it was.")});
        QCOMPARE(messages.Types.front(), TMsgDlgType::mtWarning);
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
    }

    void FormatIndentsValidJson()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("null"), Library());
        // The form is built directly, without EditJson, so the table only lends its connection and
        // its cell plays no part.
        TfrmJsonView withDatabase(table.File.Database.get(), TJsonFieldStorage::jfText);
        withDatabase.LoadText(QStringLiteral("{\"a\":[1,2]}"));
        withDatabase.FormatButton()->click();
        QCOMPARE(withDatabase.EditorText(), QStringLiteral("{\n  \"a\": [\n    1,\n    2\n  ]\n}"));
        // Formatting counts as an edit, although the JSON means the same as before.
        QVERIFY(withDatabase.SynMemo()->isModified());
        withDatabase.LoadText(QStringLiteral("{"));
        withDatabase.FormatButton()->click();
        QCOMPARE(withDatabase.EditorText(), QStringLiteral("{"));
        // The single message comes from the second click: valid text was formatted silently, and
        // the lone brace was left unchanged.
        QCOMPARE(TValueEditorServices::Instance().Messages->Texts.size(), 1);
    }

    void AReadOnlyCellDisablesEditingButSaves()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("'[1]'"), Library());
        table.Value()->SetReadOnly(true);
        QList<bool> enabled;
        OnJsonEditor([&](TfrmJsonView &form) {
            enabled = {form.FormatButton()->isEnabled(), form.LoadButton()->isEnabled(),
                       form.ClearButton()->isEnabled(), form.SaveButton()->isEnabled(), form.SynMemo()->isReadOnly()};
        });
        TfrmJsonView::EditJson(table.Value(), table.File.Database.get(), TJsonFieldStorage::jfText);
        // In order these are Format, Load, Clear, Save and the memo's read-only flag. Save stays
        // enabled because it does not change the cell.
        QCOMPARE(enabled, (QList<bool>{false, false, false, true, true}));
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
    }

    void APasteCostsOneValidityQuery()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("null"), Library());
        TfrmJsonView form(table.File.Database.get(), TJsonFieldStorage::jfText);
        form.LoadText(QString());
        // Any check still queued by LoadText runs here, before counting starts.
        QApplication::processEvents();
        int queries = 0;
        table.File.Database->BeforePrepare = [&](TDLSQLiteDatabase *, const QString &sql) {
            if (sql.contains(QStringLiteral("json_valid")))
                ++queries;
        };
        // What one check prepares, whatever the helper's own steps are.
        IsJsonText(table.File.Database.get(), QStringLiteral("[1]"));
        // The cost of one check is measured, not assumed. If the helper prepares one such
        // statement, the five appends below must also end at one, not five.
        const int perCheck = queries;
        QVERIFY(perCheck > 0);
        queries = 0;
        for (const char *piece : {"[", "1", ",", "2", "]"})
            form.SynMemo()->append(QString::fromLatin1(piece));
        // The event loop has not run since the first append, so no check has started. The next
        // call lets the pending one run once, on the finished text [1,2].
        QCOMPARE(queries, 0);
        QApplication::processEvents();
        QCOMPARE(queries, perCheck);
        QCOMPARE(Panel(form, 4), QStringLiteral("Valid JSON"));
        table.File.Database->BeforePrepare = nullptr;
    }
#else
    void WithoutJsonFunctionsAChangedTextIsAccepted()
    {
        TValueTable table(QStringLiteral("text"), QStringLiteral("'[1]'"), Library());
        // The test means something only if this library really lacks json_valid.
        QVERIFY(!JsonSupport(*table.File.Database).JsonValid);
        QString validity;
        bool formatEnabled = true;
        OnJsonEditor([&](TfrmJsonView &form) {
            // The closing bracket is left out on purpose. With nothing to judge it by, OK accepts
            // the text, and the bytes 5B 31 2C 20 32 are stored as typed.
            Replace(form, QStringLiteral("[1, 2"));
            QApplication::processEvents();
            validity = Panel(form, 4);
            formatEnabled = form.FormatButton()->isEnabled();
        });
        TfrmJsonView::EditJson(table.Value(), table.File.Database.get(), TJsonFieldStorage::jfText);
        QCOMPARE(validity, QStringLiteral("Cannot validate JSON"));
        QVERIFY(!formatEnabled);
        QVERIFY(TValueEditorServices::Instance().Messages->Texts.isEmpty());
        table.DataSet->Post();
        QCOMPARE(table.Stored(), QStringLiteral("text:5B312C2032"));
    }
#endif
};

QTEST_MAIN(TfrmJsonViewTest)
#include "TfrmJsonViewTest.moc"
