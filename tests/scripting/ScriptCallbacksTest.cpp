/*
 * Checks how requests from script functions reach the host and how its answers come back. A fake
 * host attaches a callback to the engine; a request function hands it a request object, the
 * callback tells the kind by its interface and fills in the answer, and the function returns that
 * answer or null. Some tests ask the engine directly and others from its Body during a run, where
 * errors and created objects are handled by the run. The callback keeps a bare pointer to the
 * host, so the host has to live as long as requests are made.
 */
#include "scripting/ScriptCallbacks.h"

#include "datasets/TDLMemDataSet.h"
#include "foundation/ECustomException.h"
#include "scripting/TTestScriptEngine.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"

#include <QPointer>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The host as the Scripting tab will be: two open databases with aliases (a file and one in
// memory), a current database, a dataset on the selected object, and the datasets shown.
struct TFakeHost
{
    TFakeHost()
        : MainFile(QStringLiteral("create table t(id integer primary key, name text);")),
          Reports(OpenMemoryDatabase(QStringLiteral("create table r(x);")))
    {
        MainFile.Database->SetAliasName(QStringLiteral("Main"));
        Reports->SetAliasName(QStringLiteral("reports"));
        // The current database is not the one named Main, so an answer that confused the two
        // requests would be noticed.
        CurrentDatabase = Reports.get();
        SelectedObject.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        SelectedObject.Open();
    }

    // The kind is found by trying one interface after another. A request of another kind falls
    // through unanswered.
    void Handle(const std::shared_ptr<IScriptHostRequest> &data)
    {
        if (auto *byAlias = dynamic_cast<IGetDatabaseItem *>(data.get())) {
            // Null is set first, so an alias that matches neither database is answered with none.
            byAlias->SetDatabase(nullptr);
            for (TDLSQLiteDatabase *db : {MainFile.Database.get(), Reports.get()})
                if (db->AliasName().compare(byAlias->GetAlias(), Qt::CaseInsensitive) == 0)
                    byAlias->SetDatabase(db);
        } else if (auto *current = dynamic_cast<IGetCurrentDatabaseItem *>(data.get())) {
            current->SetDatabase(CurrentDatabase);
        } else if (auto *dataSet = dynamic_cast<IGetCurrentDataSetItem *>(data.get())) {
            dataSet->SetDataSet(ObjectSelected ? &SelectedObject : nullptr);
        } else if (auto *display = dynamic_cast<IDisplayDataItem *>(data.get())) {
            // Null is recorded as well. The pointers are not owned and may outlive their datasets,
            // so after a run they may be compared but not dereferenced.
            Displayed.append(display->GetDataSet());
        }
    }

    void Serve(TScriptEngine &engine)
    {
        engine.SetOnCallback(
            [this](IScriptEngine *, const std::shared_ptr<IScriptHostRequest> &data) { Handle(data); });
    }

    TTestDatabaseFile MainFile;
    std::unique_ptr<TDLSQLiteDatabase> Reports;
    // Points to one of the two databases above without owning it; null stands for no current
    // database.
    TDLSQLiteDatabase *CurrentDatabase = nullptr;
    TDLMemDataSet SelectedObject;
    bool ObjectSelected = true;
    QList<TDataSet *> Displayed;
};

} // namespace

class ScriptCallbacksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RequestDatabaseFindsTheAliasWithoutRegardToCase_data();
    void RequestDatabaseFindsTheAliasWithoutRegardToCase();
    void RequestsForTheCurrentDatabaseAndDataSetAnswerWhatIsSelected();
    void RequestDisplayDataHandsTheDataSetOrNoneToTheHost();
    void RequestsAnswerNoneWithoutAHandlerOrForAnUnknownKind();
    void AnErrorOfTheHandlerReachesTheScriptFunctionThatAsked();
};

void ScriptCallbacksTest::RequestDatabaseFindsTheAliasWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("found");
    QTest::newRow("as written") << QStringLiteral("Main") << QStringLiteral("Main");
    QTest::newRow("another letter case") << QStringLiteral("mAIN") << QStringLiteral("Main");
    QTest::newRow("the database in memory") << QStringLiteral("REPORTS") << QStringLiteral("reports");
    // An empty second column marks the rows in which null is the right answer.
    QTest::newRow("an alias no open database has") << QStringLiteral("archive") << QString();
    QTest::newRow("no alias") << QString() << QString();
}

void ScriptCallbacksTest::RequestDatabaseFindsTheAliasWithoutRegardToCase()
{
    QFETCH(QString, alias);
    QFETCH(QString, found);
    TFakeHost host;
    TTestScriptEngine engine;
    host.Serve(engine);
    TDLSQLiteDatabase *answer = nullptr;
    // The body takes the place of a script's program: Run calls it, so the request is made in the
    // middle of a run. The answer is kept outside to be checked afterwards.
    engine.Body = [&](TTestScriptEngine &self, QString &) {
        answer = RequestDatabase(self, alias);
        return true;
    };
    QString messages;
    QVERIFY(engine.Run(messages));
    if (found.isEmpty()) {
        QCOMPARE(answer, nullptr);
    } else {
        QVERIFY(answer);
        QCOMPARE(answer->AliasName(), found);
        QVERIFY2(answer->Connected(), "the host's own live connection");
    }
}

void ScriptCallbacksTest::RequestsForTheCurrentDatabaseAndDataSetAnswerWhatIsSelected()
{
    TFakeHost host;
    TTestScriptEngine engine;
    host.Serve(engine);
    QCOMPARE(RequestCurrentDatabase(engine), host.Reports.get());
    QCOMPARE(RequestCurrentDataSet(engine), &host.SelectedObject);

    // The engine is not attached again. The handler looks at the host's state at each request, so
    // the change shows at once.
    host.CurrentDatabase = nullptr;
    host.ObjectSelected = false;
    QCOMPARE(RequestCurrentDatabase(engine), nullptr);
    QCOMPARE(RequestCurrentDataSet(engine), nullptr);
    QVERIFY2(host.SelectedObject.Active(), "a request never owns or closes what it carries");
}

void ScriptCallbacksTest::RequestDisplayDataHandsTheDataSetOrNoneToTheHost()
{
    TFakeHost host;
    TTestScriptEngine engine;
    host.Serve(engine);
    // A QPointer turns null when its object is deleted, which makes the end of the dataset's life
    // visible after the run.
    QPointer<TDLMemDataSet> scriptData;
    engine.Body = [&](TTestScriptEngine &self, QString &) {
        // The engine takes ownership and gives the object back as a base pointer, hence the cast.
        scriptData = static_cast<TDLMemDataSet *>(self.AddCreatedObject(std::make_unique<TDLMemDataSet>()));
        RequestDisplayData(self, scriptData);
        RequestDisplayData(self, nullptr);
        return true;
    };
    QString messages;
    QVERIFY(engine.Run(messages));
    QCOMPARE(host.Displayed.size(), 2);
    // The dataset is already gone here, so its recorded address is tested for null and nothing
    // more.
    QVERIFY(host.Displayed.at(0));
    QCOMPARE(host.Displayed.at(1), nullptr);
    QVERIFY2(scriptData.isNull(), "the displayed dataset stays the script's and goes with the run");
}

void ScriptCallbacksTest::RequestsAnswerNoneWithoutAHandlerOrForAnUnknownKind()
{
    TFakeHost host;
    // The first pass has no handler at all, the second one that leaves requests unanswered. Both
    // must give null.
    for (const bool withHandler : {false, true}) {
        TTestScriptEngine engine;
        if (withHandler) {
            // A handler of an older host that knows none of the kinds.
            engine.SetOnCallback([](IScriptEngine *, const std::shared_ptr<IScriptHostRequest> &) {});
        }
        QCOMPARE(RequestDatabase(engine, QStringLiteral("Main")), nullptr);
        QCOMPARE(RequestCurrentDatabase(engine), nullptr);
        QCOMPARE(RequestCurrentDataSet(engine), nullptr);
        // There is no answer to compare; the call just has to return without raising.
        RequestDisplayData(engine, &host.SelectedObject);
    }
}

void ScriptCallbacksTest::AnErrorOfTheHandlerReachesTheScriptFunctionThatAsked()
{
    TTestScriptEngine engine;
    engine.SetOnCallback([](IScriptEngine *, const std::shared_ptr<IScriptHostRequest> &) {
        throw ECustomException(QStringLiteral("No such table: selected"));
    });
    // Outside a run the handler's exception passes through the request function to its caller
    // unchanged.
    QCOMPARE(RaisedMessage([&] { RequestCurrentDataSet(engine); }), QStringLiteral("No such table: selected"));
    QString caught;
    engine.Body = [&](TTestScriptEngine &self, QString &) {
        // The first error is caught inside the body and does not end the run. The second request
        // raises uncaught, so the return after it is not reached and Run fails with the handler's
        // text, nothing added.
        caught = RaisedMessage([&] { RequestDatabase(self, QStringLiteral("Main")); });
        RequestDisplayData(self, nullptr);
        return true;
    };
    QString messages;
    QVERIFY(!engine.Run(messages));
    QCOMPARE(caught, QStringLiteral("No such table: selected"));
    QCOMPARE(messages, QStringLiteral("No such table: selected"));
}

QTEST_GUILESS_MAIN(ScriptCallbacksTest)
#include "ScriptCallbacksTest.moc"
