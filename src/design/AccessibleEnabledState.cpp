#include "design/AccessibleEnabledState.h"

#include <QAccessible>
#include <QColor>
#include <QQuickItem>
#include <QRect>

namespace tavro::AccessibleEnabledState {

namespace {

// Set while Qt's own interface of an item is made, so that asking the accessibility layer
// for it does not come back here.
thread_local bool makingInner = false;

// Qt's interface of an item, with the item's enabled state added to what it reports.
// Everything else is Qt's own answer.
class EnabledStateInterface : public QAccessibleInterface {
 public:
  explicit EnabledStateInterface(QAccessibleInterface* inner)
      : inner_(inner), innerId_(QAccessible::uniqueId(inner)) {}
  EnabledStateInterface(const EnabledStateInterface&) = delete;
  EnabledStateInterface& operator=(const EnabledStateInterface&) = delete;
  // Qt's interface sits in the accessibility layer's registry under its own id: it goes
  // with this one.
  ~EnabledStateInterface() override { QAccessible::deleteAccessibleInterface(innerId_); }

  [[nodiscard]] bool isValid() const override { return inner_->isValid(); }
  [[nodiscard]] QObject* object() const override { return inner_->object(); }
  [[nodiscard]] QWindow* window() const override { return inner_->window(); }
  [[nodiscard]] QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return inner_->relations(match);
  }
  [[nodiscard]] QAccessibleInterface* focusChild() const override { return inner_->focusChild(); }
  [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
    return inner_->childAt(x, y);
  }
  [[nodiscard]] QAccessibleInterface* parent() const override { return inner_->parent(); }
  [[nodiscard]] QAccessibleInterface* child(int index) const override {
    return inner_->child(index);
  }
  [[nodiscard]] int childCount() const override { return inner_->childCount(); }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
    return inner_->indexOfChild(child);
  }
  [[nodiscard]] QString text(QAccessible::Text t) const override { return inner_->text(t); }
  void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
  [[nodiscard]] QRect rect() const override { return inner_->rect(); }
  [[nodiscard]] QAccessible::Role role() const override { return inner_->role(); }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State state = inner_->state();
    const auto* item = qobject_cast<const QQuickItem*>(inner_->object());
    if (item != nullptr && !item->isEnabled()) state.disabled = true;
    return state;
  }
  [[nodiscard]] QColor foregroundColor() const override { return inner_->foregroundColor(); }
  [[nodiscard]] QColor backgroundColor() const override { return inner_->backgroundColor(); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return inner_->interface_cast(type);
  }
  void virtual_hook(int id, void* data) override { inner_->virtual_hook(id, data); }

 private:
  QAccessibleInterface* inner_;
  QAccessible::Id innerId_;
};

// Consulted before Qt Quick's own factory, which is installed when its library loads.
QAccessibleInterface* factory(const QString& /*className*/, QObject* object) {
  if (makingInner || object == nullptr || !object->isQuickItemType()) return nullptr;
  makingInner = true;
  QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
  makingInner = false;
  return inner != nullptr ? new EnabledStateInterface(inner) : nullptr;
}

}  // namespace

void install() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

}  // namespace tavro::AccessibleEnabledState
