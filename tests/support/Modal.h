#pragma once
#include <QApplication>
#include <QTimer>

namespace testsupport {

// Acts on the modal dialog of type T once it shows; whoever showed it waits in its modal
// loop meanwhile. Looks again at each turn of the event loop, a thousand times at most.
template <typename T, typename Act>
void whenModal(Act act, int tries = 1000)
{
    QTimer::singleShot(0, qApp, [act, tries] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            act(*dialog);
        else if (tries > 0)
            whenModal<T>(act, tries - 1);
    });
}

} // namespace testsupport
