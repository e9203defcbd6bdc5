#pragma once

#include <QObject>

#include <memory>

#include "platform/widgets/application.h"

namespace testing_support {

// Makes a QTest test object that works with the process's one application object.
using QtTestFactory = std::unique_ptr<QObject> (*)(platform::TApplication& application);

// Adds the test class `name` to those that the shared main of its program runs, in
// the order of their names. Returns true, so that a registration can be a constant.
bool RegisterQtTest(const char* name, QtTestFactory factory);

}  // namespace testing_support

// Registers the QTest class `Class`, made from the application object, with the shared
// main in testing/qt_test_main.cpp. That main starts one TApplication and runs every
// registered class in turn; a first argument that names a class runs only that class,
// with the arguments after it:   zentravo_widgets_tests FormTest descriptionBuildsTheForm
#define ZENTRAVO_QT_TEST(Class)                                                                   \
  [[maybe_unused]] static const bool kRegistered##Class = ::testing_support::RegisterQtTest(     \
      #Class, [](::platform::TApplication& application) -> std::unique_ptr<QObject> {            \
        return std::make_unique<Class>(application);                                             \
      })
