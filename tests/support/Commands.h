#pragma once
#include "support/Modal.h"

#include <QAction>
#include <QScreen>
#include <QTest>
#include <functional>

namespace testsupport {

// A form opens with its frame in the middle of its screen's free area; one larger than the
// screen, with its top left corner on it.
inline QString offCentre(const QWidget &form)
{
    const QRect free = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    const auto placed = [](int start, int length, int freeStart, int freeLength) {
        return qAbs(start - qMax(freeStart, freeStart + (freeLength - length) / 2)) <= 1;
    };
    if (placed(frame.left(), frame.width(), free.left(), free.width()) && placed(frame.top(), frame.height(), free.top(), free.height()))
        return {};
    return QStringLiteral("%1 at %2,%3 %4x%5, not in the middle of %6x%7")
        .arg(form.objectName()).arg(frame.left()).arg(frame.top()).arg(frame.width()).arg(frame.height())
        .arg(free.width()).arg(free.height());
}

// A command of the main window opens its form modally, owned by the window and kept in the
// form's variable while it is shown, which is emptied once the form is gone. `open` looks at
// the form while it is shown, which opens in the middle of the screen.
template <typename Form>
void opensForm(QWidget *window, QAction *command, Form *&global, const QString &title,
               const std::function<void(Form &)> &open = {})
{
    QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));
    ModalScript modals;
    bool seen = false;
    modals.expect<Form>([&](Form &form) {
        seen = true;
        QCOMPARE(global, &form);
        QCOMPARE(form.parentWidget(), window);
        QCOMPARE(form.windowTitle(), title);
        const QString centre = offCentre(form);
        QVERIFY2(centre.isEmpty(), qPrintable(centre));
        if (open)
            open(form);
        form.close();
    });
    command->trigger();
    QVERIFY(seen);
    QCOMPARE(global, nullptr);
}

} // namespace testsupport
