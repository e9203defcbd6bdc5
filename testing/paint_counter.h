#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace testing_support {

// Counts the paint events of one widget from the moment it is made.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

}  // namespace testing_support
