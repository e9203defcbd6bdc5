#pragma once

#include <QString>

#include <utility>

#include "platform/widgets/application.h"
#include "platform/widgets/form.h"

namespace platform {

// The widget tests' own form, read from testdata/small_form.description: a label, an
// edit box and a button whose OnClick, "Clicked", counts the clicks.
class TTestForm : public TForm {
 public:
  static constexpr const char* kDescription = ":/testdata/small_form.description";

  explicit TTestForm(TApplication& application, THandler close_command = {}) : TForm(application) {
    RegisterHandler("Clicked", [this](TControl*) { ++clicks; });
    SetCloseCommand(std::move(close_command));
  }

  QString ClassName() const override { return QStringLiteral("TTestForm"); }

  // The text of the form's stored description, for tests that change it before reading.
  static QString Description() { return TApplication::ReadResource(kDescription); }

  int clicks = 0;
};

}  // namespace platform
