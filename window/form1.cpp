#include "window/form1.h"

namespace window {

using Field = enciphering::FieldSet::Field;

EditFields::EditFields(platform::TEdit& choice, platform::TEdit& input, platform::TEdit& output,
                       platform::TEdit& key_name)
    : choice_(choice), input_(input), output_(output), key_name_(key_name) {}

std::string EditFields::Read(Field field) const { return Edit(field).Text(); }

void EditFields::Write(Field field, std::string_view text) { Edit(field).SetText(text); }

platform::TEdit& EditFields::Edit(Field field) const {
  switch (field) {
    case Field::Choice: return choice_;
    case Field::Input: return input_;
    case Field::Output: return output_;
    case Field::KeyName: return key_name_;
  }
  return choice_;
}

TForm1::TForm1(platform::TApplication& application, platform::THandler exit_command) : TForm(application) {
  RegisterHandler("Button1Click", [this](platform::TControl* sender) { Button1Click(sender); });
  RegisterHandler("Button2Click", exit_command);
  SetCloseCommand(std::move(exit_command));
}

void TForm1::ControlsCreated() {
  fields_ = std::make_unique<EditFields>(FindControl<platform::TEdit>("Edit1"), FindControl<platform::TEdit>("Edit2"),
                                         FindControl<platform::TEdit>("Edit3"), FindControl<platform::TEdit>("Edit4"));
}

void TForm1::Button1Click(platform::TControl*) { enciphering::RunProcessingCommand(*fields_); }

}  // namespace window
