// The window tests' frame: the program's real start-up, then the test body inside the message
// loop once the main window shows, and the pixel count of a screen grab.
#pragma once

#include "app/TallowinStartup.h"
#include "ui/views/TApplicationForms.h"

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace Tallowin::Test {

/// The number of different colours in the image's rectangle.
inline int ColourCount(const QImage &image, const QRect &rect)
{
    QSet<QRgb> colours;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

namespace Detail {

inline void RunWhenShown(int &result, const std::function<bool()> &ready, const std::function<int()> &body)
{
    QWidget *form = ApplicationMainForm();
    if (!form || !form->isVisible() || !ready()) {
        QTimer::singleShot(20, [&result, ready, body]() { RunWhenShown(result, ready, body); });
        return;
    }
    result = body();
    form->close();
    QCoreApplication::quit();
}

} // namespace Detail

/// The process of a window test: the real start-up with registerViews, then body inside its
/// message loop once the main window shows and ready says so; body's result is the exit code.
/// Never returns.
[[noreturn]] inline void RunInMainWindow(int argc, char **argv, const std::function<void()> &registerViews,
                                         const std::function<bool()> &ready, const std::function<int()> &body)
{
    QApplication app(argc, argv);
    int result = 1;
    RunTallowin([&result, &registerViews, ready, body]() {
        registerViews();
        QTimer::singleShot(0, [&result, ready, body]() { Detail::RunWhenShown(result, ready, body); });
    });
    std::fflush(nullptr);
    std::_Exit(result);
}

} // namespace Tallowin::Test
