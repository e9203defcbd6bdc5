// The floor of the start-up benchmark: the least that a Qt Widgets program of the
// main window's kind does before its window is on the screen. A top-level window of
// the main window's size, 649 x 356, with one edit box and one button, and nothing
// else: no stored description, no fonts of its own, no icon.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  window.resize(649, 356);
  QLineEdit edit(&window);
  edit.setGeometry(72, 136, 497, 32);
  QPushButton button(QStringLiteral("Button"), &window);
  button.setGeometry(8, 208, 97, 33);
  window.show();
  return QApplication::exec();
}
