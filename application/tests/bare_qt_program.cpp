// A plain Qt Widgets program, the measure of what Qt itself prints as such a program
// starts and ends (real_window/test_startup_messages.py): Qt's own message handler, a
// window with an edit box, and a button where the main window has "<-- Esci", which
// ends it.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare Qt program"));
  window.resize(649, 356);
  QLineEdit edit(&window);
  edit.setGeometry(128, 88, 41, 32);
  QPushButton button(QStringLiteral("Esci"), &window);
  button.setGeometry(24, 296, 89, 25);
  QObject::connect(&button, &QPushButton::clicked, &application, &QCoreApplication::quit);
  window.show();
  return QApplication::exec();
}
