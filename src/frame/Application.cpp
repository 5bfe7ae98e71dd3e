#include "frame/Application.h"

#include "ui/Dialogs.h"

namespace frame {

void showHandlerError(const std::exception &error)
{
    ui::dialogs().message(QString::fromUtf8(error.what()), ui::Dialogs::Error);
}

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
