#pragma once
#include "frame/Application.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace testsupport {

// The main of a test of the program's forms: the program's own application object (every
// event delivered in the guard), and the per-user settings of the run in a folder of their
// own.
template <typename Test>
int runFormTest(int argc, char **argv)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    frame::Application app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace testsupport
