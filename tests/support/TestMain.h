#pragma once
#include "support/FormTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

// The main of a test program, in place of QTest's own: the same application object and
// settings as QTEST_MAIN and QTEST_GUILESS_MAIN, with the test's functions run in the
// guard of execTest, so that what escapes one function fails it alone and the functions
// after it still run.
#define PLIMO_TEST_MAIN(TestObject)                                                        \
    int main(int argc, char *argv[])                                                       \
    {                                                                                      \
        QTest::Internal::callInitMain<TestObject>();                                       \
        QApplication app(argc, argv);                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                           \
        TestObject test;                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return testsupport::execTest(test, argc, argv);                                    \
    }

#define PLIMO_TEST_GUILESS_MAIN(TestObject)                                                \
    int main(int argc, char *argv[])                                                       \
    {                                                                                      \
        QTest::Internal::callInitMain<TestObject>();                                       \
        QCoreApplication app(argc, argv);                                                  \
        TestObject test;                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return testsupport::execTest(test, argc, argv);                                    \
    }
