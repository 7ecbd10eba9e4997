// Opens every gallery window with sample content and saves each with QWidget::grab() into the
// folder given as the first argument (default "gallery"). Run it under
// xvfb-run -a -s "-screen 0 1280x800x24" with the DejaVu fonts installed.

#include "Gallery.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltEdit.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTest>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    using namespace Tallowin;
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    InstallSystemColorResolver();
    Test::UseUxGuide(std::make_shared<TUxGuide>());
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(folder);

    // Later UI issues append their windows here.
    const std::vector<Gallery::TGalleryWindow> windows = {
        {QStringLiteral("control-wrappers.png"), &Gallery::CreateControlWrappersWindow},
        {QStringLiteral("data-grid.png"), &Gallery::CreateDataGridWindow},
        {QStringLiteral("data-grid-cell-select.png"), &Gallery::CreateDataGridCellSelectWindow},
        {QStringLiteral("data-grid-deep.png"), &Gallery::CreateDeepDataGridWindow},
    };
    int failures = 0;
    for (const Gallery::TGalleryWindow &window : windows) {
        QWidget *widget = window.Create();
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget))
            QTest::qWait(200);
        QTest::qWait(100);
        const QString path = QDir(folder).filePath(window.FileName);
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "Could not save %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        delete widget;
    }
    return failures == 0 ? 0 : 1;
}
