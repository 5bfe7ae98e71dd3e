#include "frame/Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace frame {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The application title; window captions carry it themselves, so no display
    // name (the window system would add it to every caption again).
    setApplicationName(QStringLiteral("Plimo"));
    // Qt's own dialogs (printing, files, colours) and buttons speak the program's language.
    auto *traducao = new QTranslator(this);
    if (traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(traducao);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace frame
