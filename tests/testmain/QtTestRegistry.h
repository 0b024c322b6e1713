#pragma once

// The Qt Test classes of a test folder share one program: each file registers its class under its own file name
// and ctest runs the program once a class (`<program> tst_Name`), so every class still runs in a process of its
// own, with the application object and the options that QTEST_MAIN would give it.

#include <QObject>
#include <QtTest/qtest.h>

#include <memory>

namespace testmain {

using TQtTestFactory = std::unique_ptr<QObject> (*)();

// `file` is the registering source's path; its base name without the extension names the class in ctest.
bool RegisterQtTest(const char* file, void (*initMain)(), TQtTestFactory create);

// The name the running class was started under: a test that starts its own program again passes it first.
QString CurrentQtTest();

} // namespace testmain

// In place of QTEST_MAIN, inside the file's own namespace.
#define BREVANTO_QTEST(TestObject)                                                                                 \
    [[maybe_unused]] const bool kQtTestRegistered = ::testmain::RegisterQtTest(                                  \
        __FILE__, &QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain) < TestObject >,                            \
        []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); });
