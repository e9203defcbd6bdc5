#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "enciphering/processing_command.h"
#include "platform/widgets/announcement.h"
#include "platform/widgets/application.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/form.h"

namespace window {

// The main window's four edit boxes as the processing command's fields.
class EditFields : public enciphering::FieldSet {
 public:
  // Finds the edit box of each field on `form`. Throws Exception.
  explicit EditFields(const platform::TForm& form);

  std::string Read(Field field) const override;
  void Write(Field field, std::string_view text) override;

  // The characters that the box of `field` shows, its own buffer shared, not copied.
  QString Shown(Field field) const { return Edit(field).LineEdit().text(); }

 private:
  platform::TEdit& Edit(Field field) const { return *edit_boxes_.at(field); }

  std::map<Field, platform::TEdit*> edit_boxes_;
};

// The main window: nine labels, four edit boxes and two buttons on navy, and the
// announcement of a result, all from its stored description. Its own code is the
// "ELABORA" handler. The exit command
// is the application's, handed in when the window is made; "<-- Esci" and closing
// the window both run it.
class TForm1 : public platform::TForm {
 public:
  static constexpr const char* kDescription = ":/forms/form1.description";

  TForm1(platform::TApplication& application, platform::THandler exit_command);

  QString ClassName() const override { return QStringLiteral("TForm1"); }

  // Runs the processing command on the window's fields, and announces the result of
  // a run that succeeds; a run that fails has its error box.
  void Button1Click(platform::TControl* sender);

 protected:
  void ControlsCreated() override;

 private:
  std::unique_ptr<EditFields> fields_;
  platform::TAnnouncement* announcement_ = nullptr;
};

}  // namespace window
