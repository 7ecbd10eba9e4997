/*
 * Adds the recover options to the shared rebuild window and runs the recover engine with them. The
 * constructor asks the source whether the library supports recovery; the answer picks the first
 * log line and, through CanRun, decides whether Start can be enabled. The base class calls
 * RunEngine from its Start click, and the engine's callbacks lead straight back to the base
 * handlers for log, progress and the events around the swap.
 */
#include "maintenance/views/TfrmRecover.h"

#include "maintenance/TSQLiteRecover.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltEdit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Tallowin {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TfrmRecover", text);
}

} // namespace

// The texts are matched by position: caption, file suffix, stop question, placement key, estimate
// step. All five are strings, so a swapped pair would still compile.
TfrmRecover::TfrmRecover(TDLSQLiteDatabase &database, std::shared_ptr<IKeyValueSettings> settings, QWidget *parent)
    : TfrmRebuild(database,
                  TRebuildTexts{Tr("Recover database"), QStringLiteral("_recovered"), Tr("Stop recovery?"),
                                QStringLiteral("Recover"), QStringLiteral("Recover")},
                  std::move(settings), parent)
{
    setObjectName(QStringLiteral("frmRecover"));
    IUxGuide &guide = UxGuide();
    gbOptions = new QGroupBox(Tr("Options"), this);
    gbOptions->setObjectName(QStringLiteral("gbOptions"));
    chkLostAndFound = new QCheckBox(Tr("Recover orphaned pages into table:"), gbOptions);
    chkLostAndFound->setObjectName(QStringLiteral("chkLostAndFound"));
    edLostAndFound = new TQeltEdit(gbOptions);
    edLostAndFound->setObjectName(QStringLiteral("edLostAndFound"));
    edLostAndFound->setFixedHeight(guide.GetTextBoxHeight());
    edLostAndFound->SetText(QStringLiteral("lost_and_found"));
    chkFreelist = new QCheckBox(Tr("Include pages that look free (recovers deleted rows too)"), gbOptions);
    chkFreelist->setObjectName(QStringLiteral("chkFreelist"));
    chkRowIDs = new QCheckBox(Tr("Preserve rowid values"), gbOptions);
    chkRowIDs->setObjectName(QStringLiteral("chkRowIDs"));
    chkRowIDs->setChecked(true);

    auto *lostRow = new QHBoxLayout;
    lostRow->setSpacing(guide.GetSpacingRelatedControlsHorz());
    lostRow->addWidget(chkLostAndFound);
    lostRow->addWidget(edLostAndFound, 1);
    auto *options = new QVBoxLayout(gbOptions);
    options->setSpacing(guide.GetSpacingBetweenControlsInGroupBoxVert());
    options->addLayout(lostRow);
    options->addWidget(chkFreelist);
    options->addWidget(chkRowIDs);
    InsertGroup(gbOptions);

    // FSupported has to be set before UpdateControls, which reads it through CanRun. The option
    // widgets must exist by then as well, since the call now reaches this class's
    // UpdateOwnControls.
    FSupported = Source().SupportsRecover();
    AddLogLine(FSupported ? ExplanationText() : UnsupportedText());
    UpdateControls();
}

QString TfrmRecover::ExplanationText()
{
    return Tr("Reads the file page by page rather than through SQL, so it reaches rows a query cannot. The schema is "
              "rebuilt, not copied, so column order, constraints, triggers and views may differ. Use Repair while the "
              "schema is still readable.");
}

QString TfrmRecover::UnsupportedText()
{
    return Tr("This SQLite library was built without the recover extension. Switch to a SQLite library that has it "
              "to use it.");
}

// The table name and the free-page switch depend on the orphaned-pages switch. That one starts
// unchecked, so both are disabled when the window opens.
void TfrmRecover::UpdateOwnControls(bool running)
{
    gbOptions->setEnabled(!running);
    const bool lostAndFound = chkLostAndFound->isChecked() && !running;
    edLostAndFound->setEnabled(lostAndFound);
    chkFreelist->setEnabled(lostAndFound);
}

// The engine lives on the stack and its callbacks capture this, so the window must outlast the
// call; the base class refuses to close during a run.
bool TfrmRecover::RunEngine(const QString &destFileName, bool inPlace)
{
    TSQLiteRecover recover;
    recover.Callback = [this](const QString &text, bool &continueRunning) { EngineLog(text, continueRunning); };
    recover.OnProgress = [this](qint64) { EngineProgress(); };
    recover.OnTotal = [this](qint64 rows) { EngineTotal(rows); };
    // An empty name stands for the switch being off, so a name of blanks has the same effect as
    // clearing the switch.
    recover.SetLostAndFound(chkLostAndFound->isChecked() ? edLostAndFound->Text().trimmed() : QString());
    recover.SetFreelistCorrupt(chkFreelist->isChecked());
    recover.SetRecoverRowIDs(chkRowIDs->isChecked());
    recover.BeforeRecover = [this](TSQLiteRecover *) { EngineBefore(); };
    recover.AfterRecover = [this](TSQLiteRecover *) { EngineAfter(); };
    recover.SQLiteRecover(*Source().Driver, Source().FileName, destFileName, Source().EncryptionKey, inPlace);
    // Read after the run, as it tells whether that run stopped before its end.
    return recover.Aborted();
}

} // namespace Tallowin
