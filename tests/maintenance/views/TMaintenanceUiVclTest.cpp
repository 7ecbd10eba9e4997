#include "maintenance/views/TMaintenanceUiVcl.h"

#include "maintenance/views/TfrmTextViewer.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TfrmGenericTextInput.h"

#include <QApplication>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TMaintenanceUiVclTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        RegisterMaintenanceUi();
        QVERIFY(MaintenanceUi());
    }

    void ViewerShowsTheTextReadOnlyUntilClosed()
    {
        QString caption;
        QStringList lines;
        bool readOnly = false;
        OnNextModalWindow([&](QWidget *window) {
            auto *viewer = qobject_cast<TfrmTextViewer *>(window);
            QVERIFY(viewer);
            caption = viewer->windowTitle();
            lines = viewer->Memo()->toPlainText().split('\n');
            readOnly = viewer->Memo()->isReadOnly();
            QTest::mouseClick(viewer->CloseButton(), Qt::LeftButton);
        });
        MaintenanceUi()->ViewText(QStringLiteral("compile_options"), QStringLiteral("A=1\nB\nC"));
        QCOMPARE(caption, QStringLiteral("compile_options"));
        QCOMPARE(lines, (QStringList{"A=1", "B", "C"}));
        QVERIFY(readOnly);
    }

    void InputOffersTheValuesAndAnswersTheChoice_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drop-down") << QStringList{"off", "normal", "full"} << ""
                                   << "normal";
        QTest::newRow("free text") << QStringList{} << "4096"
                                   << "4096";
    }
    void InputOffersTheValuesAndAnswersTheChoice()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QString shownPrompt;
        QString preselected;
        OnNextModalWindow([&](QWidget *window) {
            auto *input = qobject_cast<TfrmGenericTextInput *>(window);
            QVERIFY(input);
            QCOMPARE(input->windowTitle(), QStringLiteral("Modify synchronous"));
            if (input->ComboBox()) {
                QCOMPARE(input->ComboBox()->Items(), values);
                preselected = input->ComboBox()->Text();
                input->ComboBox()->SetItemIndex(1);
            } else {
                preselected = input->Edit()->Text();
                input->Edit()->SetText(typed);
            }
            QTest::mouseClick(input->OkButton(), Qt::LeftButton);
        });
        QString value = QStringLiteral("full");
        QVERIFY(MaintenanceUi()->InputText(QStringLiteral("Modify synchronous"), QStringLiteral("synchronous:"), values,
                                           value));
        QCOMPARE(preselected, QStringLiteral("full"));
        QCOMPARE(value, expected);
    }
};

QTEST_MAIN(TMaintenanceUiVclTest)
#include "TMaintenanceUiVclTest.moc"
