/*
 * Joins the main window to the processing command: an adapter maps the command's four fields to
 * edit boxes, and the button handler runs the command on them, then announces what the output box
 * shows. The constructor registers handlers; the controls are looked up later, in ControlsCreated,
 * once they exist.
 */
#include "window/form1.h"

#include <utility>

namespace window {

using Field = enciphering::FieldSet::Field;

namespace {

// The edit box that holds each field.
constexpr std::pair<Field, const char*> kFieldEditBoxes[] = {
    {Field::Choice, "Edit1"},
    {Field::Input, "Edit2"},
    {Field::Output, "Edit3"},
    {Field::KeyName, "Edit4"},
};

}  // namespace

EditFields::EditFields(const platform::TForm& form) {
  for (const auto& [field, name] : kFieldEditBoxes) edit_boxes_[field] = &form.FindControl<platform::TEdit>(name);
}

std::string EditFields::Read(Field field) const { return Edit(field).Text(); }

void EditFields::Write(Field field, std::string_view text) { Edit(field).SetText(text); }

TForm1::TForm1(platform::TApplication& application, platform::THandler exit_command) : TForm(application) {
  RegisterHandler("Button1Click", [this](platform::TControl* sender) { Button1Click(sender); });
  RegisterHandler("Button2Click", exit_command);
  // The move comes last, since Button2Click needs its own copy first.
  SetCloseCommand(std::move(exit_command));
}

void TForm1::ControlsCreated() {
  fields_ = std::make_unique<EditFields>(*this);
  announcement_ = &FindControl<platform::TAnnouncement>("Announcement1");
}

void TForm1::Button1Click(platform::TControl*) {
  announcement_->Clear();  // a run that fails leaves nothing of the run before it to hear
  // An exception from the run skips the announcement.
  enciphering::RunProcessingCommand(*fields_);
  announcement_->Announce(fields_->Shown(Field::Output));
}

}  // namespace window
