#include "frame/Application.h"

namespace frame {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The application title; window captions carry it themselves, so no display
    // name (the window system would add it to every caption again).
    setApplicationName(QStringLiteral("Plimo"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace frame
