// Answers the next message box of a maintenance window's test, keeping the text it asked.
#pragma once

#include "support/views/TFakeViewServices.h"
#include "ui/views/TMessageForm.h"
#include "ui/views/TQeltLabel.h"

#include <QAbstractButton>
#include <QTest>

namespace Tallowin::Test {

/// Clicks the button of that caption on the next message box and keeps its text in *text.
inline void AnswerNextBox(const QString &answer, QString *text)
{
    OnNextModalWindow([answer, text](QWidget *window) {
        if (auto *box = qobject_cast<TMessageForm *>(window); box != nullptr)
            *text = box->Message()->text();
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->text().remove(u'&') == answer) {
                button->click();
                return;
            }
        }
        QFAIL("no such button");
    });
}

} // namespace Tallowin::Test
