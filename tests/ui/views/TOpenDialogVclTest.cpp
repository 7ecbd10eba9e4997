/*
 * Runs the IOpenDialog service through real QFileDialog windows on a temporary folder and checks
 * what it shows, asks and returns. As Execute blocks, Play receives the user's steps beforehand:
 * PlayNextStep waits for a modal window, and PlayStep records it in a shared TRun, registers the
 * following step and posts its own action. Once Execute has returned, the tests compare that
 * record and the dialog's properties with the expected values. Tests that look inside the dialog
 * register a handler of their own instead. initTestCase has to come first, since it registers the
 * service and fills the folder.
 */
#include "ui/views/TOpenDialogVcl.h"

#include "support/RaisedMessage.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TMessageForm.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Tallowin;
using namespace Tallowin::Test;

Q_DECLARE_METATYPE(Tallowin::TOpenOptions)
Q_DECLARE_METATYPE(Tallowin::TOpenOptionsEx)
Q_DECLARE_METATYPE(QFileDialog::FileMode)

namespace {

/// What the modal windows of one Execute showed, step by step.
struct TRun
{
    QStringList Steps;
    // Index of the step for the next window. After Execute it equals the number of steps only if
    // each expected window has come up.
    int Next = 0;
    /// "file dialog" or "message box" per window met.
    QStringList Windows;
    /// The file name each file dialog showed filled in.
    QStringList FilledNames;
    /// "caption|text|button names" of each message box.
    QStringList Questions;
    /// The same file dialog widget came back every round.
    QSet<QWidget *> FileDialogs;
};

// Declared ahead because the two functions call each other, one round for each window.
void PlayNextStep(const std::shared_ptr<TRun> &run);

// Reads what the window shows before anything acts on it, so the record holds the state the user
// would have met.
void PlayStep(const std::shared_ptr<TRun> &run, QWidget *window)
{
    // In range, because PlayNextStep registers this function only while steps are left.
    const QString step = run->Steps[run->Next++];
    // Stays in force for a window that is neither a file dialog nor a message box: closing it lets
    // the blocked call go on, and the entry "other" records it.
    std::function<void()> action = [window] { window->close(); };
    if (auto *dialog = qobject_cast<QFileDialog *>(window)) {
        run->Windows.append(QStringLiteral("file dialog"));
        run->FileDialogs.insert(dialog);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        run->FilledNames.append(edit ? edit->text() : QString());
        if (step.startsWith(QLatin1String("choose:"))) {
            // The action runs after this function has returned, so it keeps its own copy of the
            // name; 7 is the length of "choose:".
            action = [dialog, edit, name = step.mid(7)] {
                edit->setText(name);
                // Clicking the accept button, instead of calling accept(), takes the path of a
                // user's click. The lookup relies on the object names inside Qt's own widget
                // dialog, which a native dialog would not offer.
                auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                for (QAbstractButton *button : box->buttons())
                    if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                        QTest::mouseClick(button, Qt::LeftButton);
            };
        } else {
            // Any step other than "choose:" cancels a file dialog, so a button name that meets the
            // wrong window ends the run instead of leaving Execute waiting.
            action = [dialog] { dialog->reject(); };
        }
    } else if (auto *box = qobject_cast<TMessageForm *>(window)) {
        run->Windows.append(QStringLiteral("message box"));
        QStringList names;
        for (const TQeltButton *button : box->findChildren<TQeltButton *>())
            names.append(button->objectName());
        // The button names stand in the form's child order, so the expected "Yes,No" also checks
        // their order.
        run->Questions.append(box->windowTitle() + QLatin1Char('|') + box->Message()->text() + QLatin1Char('|') +
                              names.join(QLatin1Char(',')));
        // The step is the button's object name, not its caption, so accelerators play no part.
        action = [box, step] { QTest::mouseClick(box->findChild<TQeltButton *>(step), Qt::LeftButton); };
    } else {
        run->Windows.append(QStringLiteral("other"));
    }
    // The next step waits for the window this action brings up, which may show inside the
    // action itself (a warning from the file dialog's accept).
    PlayNextStep(run);
    // The zero timer lets this handler return first and runs the action from the event loop. With
    // the window as context the action is dropped if the window is destroyed before.
    QTimer::singleShot(0, window, action);
}

// A step is used up when its window appears, as PlayStep advances Next, not when it is registered
// here. After the last step nothing more is registered.
void PlayNextStep(const std::shared_ptr<TRun> &run)
{
    if (run->Next < run->Steps.size())
        OnNextModalWindow([run](QWidget *window) { PlayStep(run, window); });
}

/// Plays steps on the windows that come up: "choose:<file name>" or "cancel" on a file dialog,
/// a button name on a message box.
std::shared_ptr<TRun> Play(const QStringList &steps)
{
    // The registered handler holds a reference of its own, so a caller that does not need the
    // record may drop the returned pointer.
    auto run = std::make_shared<TRun>();
    run->Steps = steps;
    PlayNextStep(run);
    return run;
}

// A failing QVERIFY marks the test as failed but returns only from this helper, not from its
// caller.
void WriteFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

// The tests share one folder, and no test function creates a file in it after initTestCase. So
// existing.sql is there and new.sql is missing for each row, whatever the order.
class TOpenDialogVclTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Has to precede the first GetService<IOpenDialog>() of the tests.
        RegisterOpenDialogService();
        QVERIFY(FFolder.isValid());
        WriteFile(Path(QStringLiteral("existing.sql")));
        // A folder of its own, because ShowsAndSelectsByTheNameFilters waits for exact numbers of
        // entries: two under the SQL filter and three under all files. The links and existing.sql
        // would upset both.
        QVERIFY(QDir(FFolder.path()).mkdir(QStringLiteral("listing")));
        WriteFile(Path(QStringLiteral("listing/a.sql")));
        // The capital extension checks that the filter *.sql matches without regard to case.
        WriteFile(Path(QStringLiteral("listing/b.SQL")));
        WriteFile(Path(QStringLiteral("listing/notes.txt")));
        QVERIFY(QFile::link(Path(QStringLiteral("existing.sql")), Path(QStringLiteral("link.sql"))));
        // The target gone.sql is not created, which makes this a link that leads nowhere.
        QVERIFY(QFile::link(Path(QStringLiteral("gone.sql")), Path(QStringLiteral("dangling.sql"))));
        FGuide = std::make_shared<TFakeUxGuide>(7, 16);
        UseUxGuide(FGuide);
    }
    void cleanupTestCase() { UseUxGuide({}); }

    void AsksBeforeOverwriting_data()
    {
        QTest::addColumn<bool>("saveDialog");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("questions");
        const QString existing = QStringLiteral("choose:existing.sql");
        // Four windows in turn: file dialog, question, file dialog again, question. Only the
        // second Yes ends Execute.
        QTest::newRow("No returns to the file dialog, then Yes")
            << true << true << QStringList{existing, "No", existing, "Yes"} << true << 2;
        QTest::newRow("Yes at once") << true << true << QStringList{existing, "Yes"} << true << 1;
        QTest::newRow("cancelling the first round") << true << true << QStringList{"cancel"} << false << 0;
        QTest::newRow("cancelling after No") << true << true << QStringList{existing, "No", "cancel"} << false << 1;
        QTest::newRow("a new file is not asked about") << true << true << QStringList{"choose:new.sql"} << true << 0;
        QTest::newRow("a link to an existing file asks")
            << true << true << QStringList{"choose:link.sql", "Yes"} << true << 1;
        // What counts is the target and not the link: gone.sql is missing, so choosing
        // dangling.sql is like naming a new file.
        QTest::newRow("a dangling link does not ask")
            << true << true << QStringList{"choose:dangling.sql"} << true << 0;
        QTest::newRow("a save dialog without the option never asks")
            << true << false << QStringList{existing} << true << 0;
        // The option is set in this row, so it is the kind of dialog alone that keeps the question
        // away.
        QTest::newRow("an open dialog never asks") << false << true << QStringList{existing} << true << 0;
    }
    void AsksBeforeOverwriting()
    {
        QFETCH(bool, saveDialog);
        QFETCH(bool, prompt);
        QFETCH(QStringList, steps);
        QFETCH(bool, result);
        QFETCH(int, questions);
        const auto dialog = GetService<IOpenDialog>();
        QVERIFY(dialog);
        // Comes before the other setters, because the kind can no longer be set once the
        // underlying dialog exists; TheKindOfDialogIsFixedOnceItExists shows the assertion that
        // follows.
        dialog->SetIsSaveDialog(saveDialog);
        dialog->SetInitialDir(FFolder.path());
        dialog->SetOptions(prompt ? TOpenOptions(TOpenOption::ofOverwritePrompt) : TOpenOptions());
        const auto run = Play(steps);
        QCOMPARE(dialog->Execute(), result);
        // Catches a window that did not come up, which would leave steps unused.
        QCOMPARE(run->Next, steps.size());
        QCOMPARE(run->Questions.size(), questions);
        for (const QString &question : run->Questions)
            QCOMPARE(question, QStringLiteral("Warning|Overwrite existing file?|Yes,No"));
        // One widget serves all rounds, so the set has one entry. The loop below turns an index of
        // Windows into one of FilledNames by counting the file dialogs before it: in "file
        // dialog", "message box", "file dialog" the entry at 2 has one before it and reads
        // FilledNames at 1.
        QCOMPARE(run->FileDialogs.size(), 1);
        // Every round after a No shows the chosen name again.
        for (qsizetype i = 1; i < run->Windows.size(); ++i)
            if (run->Windows[i] == QLatin1String("file dialog"))
                QCOMPARE(run->FilledNames.value(run->Windows.mid(0, i).count(QStringLiteral("file dialog"))),
                         steps[0].mid(7));
        // The last choice is the last step, or the one before it if a Yes followed. With four
        // steps and two questions that is index 4 - 2 = 2, with a single step and no question 1 -
        // 1 = 0.
        if (result)
            QCOMPARE(dialog->GetFileName(), Path(steps[steps.size() - (questions > 0 ? 2 : 1)].mid(7)));
        QCOMPARE(dialog->GetOptions().testFlag(TOpenOption::ofOverwritePrompt), prompt);
    }

    void EveryOptionReadsBackAsSet_data()
    {
        QTest::addColumn<TOpenOptions>("options");
        QTest::addColumn<TOpenOptionsEx>("optionsEx");
        QTest::newRow("none") << TOpenOptions() << TOpenOptionsEx();
        // Sets the bits 0 to 21; ofForceShowHidden, checked at the end of the test, is bit 21.
        QTest::newRow("all") << TOpenOptions::fromInt((1u << 22) - 1) << TOpenOptionsEx(TOpenOptionEx::ofExNoPlacesBar);
        QTest::newRow("the prompt alone") << TOpenOptions(TOpenOption::ofOverwritePrompt) << TOpenOptionsEx();
        QTest::newRow("the bits of the file dialog's callers")
            << (TOpenOption::ofOverwritePrompt | TOpenOption::ofPathMustExist | TOpenOption::ofEnableSizing)
            << TOpenOptionsEx();
    }
    void EveryOptionReadsBackAsSet()
    {
        QFETCH(TOpenOptions, options);
        QFETCH(TOpenOptionsEx, optionsEx);
        const auto dialog = GetService<IOpenDialog>();
        dialog->SetIsSaveDialog(true);
        dialog->SetOptions(options);
        dialog->SetOptionsEx(optionsEx);
        QCOMPARE(dialog->GetOptions(), options);
        QCOMPARE(dialog->GetOptionsEx(), optionsEx);
        // Cancels the dialog that Execute shows next. The record is not needed, and the handler
        // keeps it alive.
        Play({QStringLiteral("cancel")});
        QVERIFY(!dialog->Execute());
        // Read a second time because applying the options to the dialog must not lose those that
        // have no effect on it.
        QCOMPARE(dialog->GetOptions(), options);
        QCOMPARE(dialog->GetOptionsEx(), optionsEx);
        // Pins two flags to their bits, 1 and 21, so reordering the enumeration fails here.
        QCOMPARE(TOpenOptions(TOpenOption::ofOverwritePrompt).toInt(), 2);
        QCOMPARE(TOpenOptions(TOpenOption::ofForceShowHidden).toInt(), 1 << 21);
    }

    void AppliesTheOptionsWithAQtCounterpart_data()
    {
        QTest::addColumn<bool>("saveDialog");
        QTest::addColumn<TOpenOptions>("options");
        QTest::addColumn<TOpenOptionsEx>("optionsEx");
        QTest::addColumn<QFileDialog::FileMode>("fileMode");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("placesBar");
        QTest::newRow("plain open") << false << TOpenOptions() << TOpenOptionsEx() << QFileDialog::AnyFile << false
                                    << true;
        QTest::newRow("file must exist") << false << TOpenOptions(TOpenOption::ofFileMustExist) << TOpenOptionsEx()
                                         << QFileDialog::ExistingFile << false << true;
        QTest::newRow("multi-select") << false << (TOpenOption::ofAllowMultiSelect | TOpenOption::ofFileMustExist)
                                      << TOpenOptionsEx() << QFileDialog::ExistingFiles << false << true;
        QTest::newRow("hidden files") << false << TOpenOptions(TOpenOption::ofForceShowHidden) << TOpenOptionsEx()
                                      << QFileDialog::AnyFile << true << true;
        QTest::newRow("no places bar") << false << TOpenOptions() << TOpenOptionsEx(TOpenOptionEx::ofExNoPlacesBar)
                                       << QFileDialog::AnyFile << false << false;
        // The same option that gives ExistingFile in an open dialog must leave a save dialog at
        // AnyFile, or no new name could be entered.
        QTest::newRow("save") << true << TOpenOptions(TOpenOption::ofFileMustExist) << TOpenOptionsEx()
                              << QFileDialog::AnyFile << false << true;
    }
    void AppliesTheOptionsWithAQtCounterpart()
    {
        QFETCH(bool, saveDialog);
        QFETCH(TOpenOptions, options);
        QFETCH(TOpenOptionsEx, optionsEx);
        QFETCH(QFileDialog::FileMode, fileMode);
        QFETCH(bool, hidden);
        QFETCH(bool, placesBar);
        const auto dialog = GetService<IOpenDialog>();
        dialog->SetIsSaveDialog(saveDialog);
        dialog->SetOptions(options);
        dialog->SetOptionsEx(optionsEx);
        // No row expects Directory, and the last two flags start with the values that fail, so the
        // test cannot pass if the handler does not run.
        QFileDialog::FileMode shownMode = QFileDialog::Directory;
        QFileDialog::AcceptMode shownAccept = QFileDialog::AcceptOpen;
        bool shownHidden = false;
        bool shownPlaces = false;
        bool overwriteByQt = true;
        bool native = true;
        OnNextModalWindow([&](QWidget *window) {
            auto *shown = qobject_cast<QFileDialog *>(window);
            shownMode = shown->fileMode();
            shownAccept = shown->acceptMode();
            shownHidden = shown->filter().testFlag(QDir::Hidden);
            // A sidebar that is missing and one that is hidden both count as no places bar.
            const QWidget *sidebar = shown->findChild<QWidget *>(QStringLiteral("sidebar"));
            shownPlaces = sidebar && sidebar->isVisible();
            // Qt's own overwrite question has to be off, since the service asks with its message
            // box; otherwise the user would be asked twice.
            overwriteByQt = !shown->testOption(QFileDialog::DontConfirmOverwrite);
            native = !shown->testOption(QFileDialog::DontUseNativeDialog);
            // Ends the modal loop; without it Execute would not return.
            shown->reject();
        });
        QVERIFY(!dialog->Execute());
        QCOMPARE(shownMode, fileMode);
        QCOMPARE(shownAccept, saveDialog ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(shownHidden, hidden);
        QCOMPARE(shownPlaces, placesBar);
        QVERIFY(!overwriteByQt);
        QVERIFY(!native);
    }

    void RefusesAMissingFolderWhenThePathMustExist_data()
    {
        QTest::addColumn<TOpenOptions>("options");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("result");
        // The refusal does not end Execute: after OK on the warning the file dialog takes the
        // cancel step, and only that gives false.
        QTest::newRow("refused, then cancelled") << TOpenOptions(TOpenOption::ofPathMustExist)
                                                 << QStringList{"choose:missing/x.sql", "OK", "cancel"} << false;
        QTest::newRow("without the option") << TOpenOptions() << QStringList{"choose:missing/x.sql"} << true;
    }
    void RefusesAMissingFolderWhenThePathMustExist()
    {
        QFETCH(TOpenOptions, options);
        QFETCH(QStringList, steps);
        QFETCH(bool, result);
        const auto dialog = GetService<IOpenDialog>();
        dialog->SetIsSaveDialog(true);
        dialog->SetInitialDir(FFolder.path());
        dialog->SetOptions(options);
        const auto run = Play(steps);
        QCOMPARE(dialog->Execute(), result);
        QCOMPARE(run->Next, steps.size());
        // Without the option the name comes back as an absolute path although its folder is
        // missing. With it the warning names the folder, not the file: missing/x.sql is reported
        // as the path of missing.
        if (result)
            QCOMPARE(dialog->GetFileName(), Path(QStringLiteral("missing/x.sql")));
        else
            QCOMPARE(run->Questions, QStringList{QStringLiteral("Warning|The folder does not exist: ") +
                                                 Path(QStringLiteral("missing")) + QStringLiteral("|OK")});
    }

    void TwoLookUpsShareNothing()
    {
        const auto first = GetService<IOpenDialog>();
        const auto second = GetService<IOpenDialog>();
        // The comparison is between the service objects themselves; the checks below then show
        // that values set on the first do not reach the second.
        QVERIFY(first && second && first != second);
        first->SetIsSaveDialog(true);
        first->SetFileName(QStringLiteral("a.db"));
        first->SetFilter(QStringLiteral("Databases|*.db"));
        first->SetTitle(QStringLiteral("Save database"));
        first->SetDefaultExt(QStringLiteral("db"));
        first->SetInitialDir(FFolder.path());
        first->SetOptions(TOpenOption::ofOverwritePrompt);
        QVERIFY(!second->GetIsSaveDialog());
        QCOMPARE(second->GetFileName(), QString());
        QCOMPARE(second->GetFilter(), QString());
        QCOMPARE(second->GetTitle(), QString());
        QCOMPARE(second->GetDefaultExt(), QString());
        QCOMPARE(second->GetInitialDir(), QString());
        QCOMPARE(second->GetOptions(), TOpenOptions());
        QCOMPARE(first->GetFileName(), QStringLiteral("a.db"));
        // Two services could still drive one widget, so the addresses of the underlying dialogs
        // are compared too. The casts need TOpenDialogVcl to be the registered class.
        QVERIFY(&static_cast<TOpenDialogVcl &>(*first).Dialog() != &static_cast<TOpenDialogVcl &>(*second).Dialog());
    }

    void TheKindOfDialogIsFixedOnceItExists_data()
    {
        QTest::addColumn<bool>("setSaveFirst");
        QTest::addColumn<QFileDialog::AcceptMode>("mode");
        QTest::newRow("reading FileName first makes an open dialog") << false << QFileDialog::AcceptOpen;
        QTest::newRow("IsSaveDialog before anything else") << true << QFileDialog::AcceptSave;
    }
    void TheKindOfDialogIsFixedOnceItExists()
    {
        QFETCH(bool, setSaveFirst);
        QFETCH(QFileDialog::AcceptMode, mode);
        const auto dialog = GetService<IOpenDialog>();
        // In the row without this call the dialog comes into being as an open dialog, the default
        // kind.
        if (setSaveFirst)
            dialog->SetIsSaveDialog(true);
        QCOMPARE(dialog->GetFileName(), QString());
        QCOMPARE(static_cast<TOpenDialogVcl &>(*dialog).Dialog().acceptMode(), mode);
        // In the second row the dialog is a save dialog already, so setting even the same value
        // again is refused.
        QVERIFY(RaisedMessage([&] { dialog->SetIsSaveDialog(true); }).startsWith(QLatin1String("Assertion failure")));
        // The refused call must leave the property as it was.
        QCOMPARE(dialog->GetIsSaveDialog(), setSaveFirst);
    }

    void MapsTheFilterToNameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("nameFilters");
        // The pattern *.* becomes *, because Qt matches it literally and would hide names without
        // a dot.
        QTest::newRow("SQL and all files")
            << "SQL files (*.sql)|*.sql|All files (*.*)|*.*" << QStringList{"SQL files (*.sql)", "All files (*)"};
        QTest::newRow("several patterns")
            << "Databases|*.db;*.sqlite;*.db3" << QStringList{"Databases (*.db *.sqlite *.db3)"};
        // These parentheses hold words and not the patterns, so they stay and the patterns are
        // added in a pair of their own.
        QTest::newRow("a description with other parentheses")
            << "Text files (CSV, TSV)|*.csv;*.tsv" << QStringList{"Text files (CSV, TSV) (*.csv *.tsv)"};
        // The description already ends in its patterns, so they are replaced by Qt's
        // blank-separated form instead of being shown twice.
        QTest::newRow("blanks around the patterns")
            << "Scripts (*.lua; *.pas)|*.lua; *.pas" << QStringList{"Scripts (*.lua *.pas)"};
        QTest::newRow("a description without pattern is left out") << "Only words" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        // Splits into "Nothing", an empty pattern, "Images" and "*.png". The first pair is dropped
        // as a whole, without shifting the pairs after it.
        QTest::newRow("an empty pattern is left out") << "Nothing||Images|*.png" << QStringList{"Images (*.png)"};
    }
    void MapsTheFilterToNameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, nameFilters);
        QCOMPARE(TQeltFileDialog::NameFilters(filter), nameFilters);
    }

    void ShowsAndSelectsByTheNameFilters()
    {
        const auto dialog = GetService<IOpenDialog>();
        dialog->SetFilter(QStringLiteral("SQL files (*.sql)|*.sql|All files (*.*)|*.*"));
        dialog->SetInitialDir(Path(QStringLiteral("listing")));
        dialog->SetTitle(QStringLiteral("Open SQL file"));
        QStringList shownFilters;
        QString title;
        QString folder;
        QStringList firstListing;
        QStringList secondListing;
        OnNextModalWindow([&](QWidget *window) {
            auto *shown = qobject_cast<QFileDialog *>(window);
            shownFilters = shown->nameFilters();
            title = shown->windowTitle();
            folder = shown->directory().path();
            auto *view = shown->findChild<QListView *>(QStringLiteral("listView"));
            // Reads the names through the view's model and root index, so it sees what the user
            // sees after filtering, and sorts them so that the view's order does not matter.
            const auto listing = [view] {
                QAbstractItemModel *model = view->model();
                const QModelIndex root = view->rootIndex();
                // The view asks for the folder's entries only when it lays itself out; a
                // window that has not yet done so when the test looks must be asked here.
                if (model->canFetchMore(root))
                    model->fetchMore(root);
                QStringList names;
                for (int row = 0; row < model->rowCount(root); ++row)
                    names.append(model->index(row, 0, root).data().toString());
                names.sort();
                return names;
            };
            // The file system model lists the folder on a thread of its own; a loaded machine can
            // take seconds. On a loaded machine Qt's model at times never delivers the first
            // filtered listing of a folder; choosing the same filter again makes it list anew.
            if (!QTest::qWaitFor([&] { return listing().size() == 2; }, 5000)) {
                shown->selectNameFilter(shownFilters.value(0));
                // The outcome is ignored on purpose: after a timeout the comparison of
                // firstListing fails and shows which names were there.
                Q_UNUSED(QTest::qWaitFor([&] { return listing().size() == 2; }, 20000));
            }
            firstListing = listing();
            // Index 1 is the filter for all files. The wait below ends when notes.txt has joined
            // the two SQL files.
            shown->selectNameFilter(shownFilters.value(1));
            Q_UNUSED(QTest::qWaitFor([&] { return listing().size() == 3; }, 20000));
            secondListing = listing();
            // Comes last, after both listings have been copied into the test's own variables.
            shown->reject();
        });
        QVERIFY(!dialog->Execute());
        QCOMPARE(shownFilters, (QStringList{"SQL files (*.sql)", "All files (*)"}));
        QCOMPARE(title, QStringLiteral("Open SQL file"));
        QCOMPARE(folder, Path(QStringLiteral("listing")));
        QCOMPARE(firstListing, (QStringList{"a.sql", "b.SQL"}));
        QCOMPARE(secondListing, (QStringList{"a.sql", "b.SQL", "notes.txt"}));
    }

private:
    QString Path(const QString &name) const { return QDir(FFolder.path()).filePath(name); }

    // Deletes the folder with all files and links when the test object is destroyed, so
    // cleanupTestCase has only the guide to remove.
    QTemporaryDir FFolder;
    std::shared_ptr<TFakeUxGuide> FGuide;
};

QTEST_MAIN(TOpenDialogVclTest)
#include "TOpenDialogVclTest.moc"
