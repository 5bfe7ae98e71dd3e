#pragma once
#include "support/Modal.h"

#include <QAction>
#include <QTest>
#include <functional>

namespace testsupport {

// A command of the main window opens its form modally, owned by the window and kept in the
// form's variable while it is shown, which is emptied once the form is gone. `open` looks at
// the form while it is shown.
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
        if (open)
            open(form);
        form.close();
    });
    command->trigger();
    QVERIFY(seen);
    QCOMPARE(global, nullptr);
}

} // namespace testsupport
