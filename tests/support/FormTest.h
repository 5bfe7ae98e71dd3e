#pragma once
#include "frame/Application.h"
#include "os/Process.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace testsupport {

// Runs the functions of a test. Meanwhile "the process ends" of the code under test throws
// (a test that expects it traps it itself), so that an unexpected end fails the test
// instead of stopping the test process half-way with a success code. Whatever escapes a
// test function, that end or any other exception, fails that function (that row of its
// data) alone: cleanup() runs and the functions after it run as usual. The test class
// must derive from QObject itself.
int execTest(QObject &test, int argc, char **argv);

// The program's application object, for a test: the end of the program, or another
// exception, out of a handler run under an event loop (a dialog's, say) does not travel
// through the loops, which cannot take it (the dialog would be left pointing to a loop
// gone): the program's end begins there, every loop returns, and the test function that
// started them fails once it is back (execTest).
class TestApplication : public frame::Application {
public:
    using frame::Application::Application;
    bool notify(QObject *receiver, QEvent *event) override;
};

// The main of a test of the program's forms: the program's own application object (every
// event delivered in the guard), and the per-user settings of the run in a folder of their
// own. Without a display the forms are laid out on a screen of 1280 by 1024 pixels, the
// smallest the program's windows are made for.
template <typename Test>
int runFormTest(int argc, char **argv)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile tela(settings.filePath(QStringLiteral("tela.json")));
        if (tela.open(QIODevice::WriteOnly)) {
            tela.write(R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1280, "height": 1024}]})");
            tela.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(tela.fileName()));
        }
    }
    TestApplication app(argc, argv);
    Test test;
    return execTest(test, argc, argv);
}

} // namespace testsupport
