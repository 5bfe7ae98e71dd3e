#pragma once
#include "ui/Guard.h"

#include <QApplication>

namespace frame {

// The frame's handlers run in the platform's guard, as the controls' handlers do.
using ui::guarded;

// The program's application object, titled "Plimo". Every event is delivered inside
// the guard, so that no exception of a handler crosses Qt.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace frame
