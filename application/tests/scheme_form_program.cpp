// A window of the class library with a caption that reads on dark schemes only, for
// the scheme-switch test to hear what a screen reader is told when a switch makes it
// read or no longer read: "Clear", in the window-text colour on navy, which nothing
// covers. The program's own window has no such caption.

#include "platform/widgets/application.h"
#include "platform/widgets/form.h"

namespace {

constexpr const char* kDescription = R"(SchemeForm: TSchemeForm {
  Left = 100
  Top = 100
  Width = 300
  Height = 120
  Caption = "SCHEME FORM"
  Color = clNavy
  Font.Color = clWindowText
  Font.Height = -19
  Font.Name = "MS Sans Serif"
  Font.Style = [bold]
  TextHeight = 24
  Clear: TLabel {
    Left = 16
    Top = 16
    Caption = "Clear"
  }
  Stays: TLabel {
    Left = 16
    Top = 56
    Caption = "Stays"
    Color = clLime
    Font.Color = clRed
  }
})";

class TSchemeForm : public platform::TForm {
 public:
  using TForm::TForm;
  QString ClassName() const override { return QStringLiteral("TSchemeForm"); }
};

}  // namespace

int main(int argc, char** argv) {
  platform::TApplication application(argc, argv);
  auto form = std::make_unique<TSchemeForm>(application);
  form->ReadDescription(kDescription, "scheme form", platform::TApplication::ScreenPixelsPerInch());
  return application.Run(std::move(form));
}
