#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace testing_support {

// Types `text` into `widget` one key press at a time, like a keyboard would,
// including characters that no key of a US keyboard has.
inline void TypeText(QWidget& widget, const QString& text) {
  for (const QChar character : text) {
    QTest::sendKeyEvent(QTest::Press, &widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, &widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
  }
}

}  // namespace testing_support
