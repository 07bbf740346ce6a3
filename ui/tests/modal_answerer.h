#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QMetaObject>
#include <deque>
#include <functional>

namespace zandrel::ui::uitest {

// Answers windows as they open: each window that shows (a dialog, a message box, a menu) gets
// the next action, by a queued call once its modal loop runs. No sleeping.
class ModalAnswerer final : public QObject {
 public:
  using Action = std::function<void(QWidget* window)>;
  ModalAnswerer() { qApp->installEventFilter(this); }
  ~ModalAnswerer() override { qApp->removeEventFilter(this); }

  // Queues `action` for the next window that opens.
  void Then(Action action) { actions_.push_back(std::move(action)); }
  int unanswered() const { return static_cast<int>(actions_.size()); }
  int shown() const { return shown_; }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || !(qobject_cast<QDialog*>(widget) || qobject_cast<QMenu*>(widget))) {
      return false;
    }
    ++shown_;
    if (actions_.empty()) return false;
    Action action = std::move(actions_.front());
    actions_.pop_front();
    QMetaObject::invokeMethod(
        qApp, [widget, action = std::move(action)] { action(widget); }, Qt::QueuedConnection);
    return false;
  }

 private:
  std::deque<Action> actions_;
  int shown_ = 0;
};

}  // namespace zandrel::ui::uitest
