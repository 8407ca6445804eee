#pragma once

// Qt's X11 keywords must not meet glib's: atspi first, as the perception sources do.
#include <atspi/atspi.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavro::test {

// Drives a running app the way assistive technology does, over the accessibility bus:
// finds its controls by role and name, reads their names and presses them. Tests of the
// real app use it instead of clicking at coordinates.
class Accessibility {
 public:
  struct Node {
    AtspiAccessible* object = nullptr;
    std::string role;
    std::string name;
  };

  Accessibility() { atspi_init(); }
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;
  ~Accessibility() { release(); }

  // The app's root, once it shows on the bus (at most `limit`).
  bool attach(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      AtspiAccessible* desktop = atspi_get_desktop(0);
      const int n = atspi_accessible_get_child_count(desktop, nullptr);
      for (int i = 0; i < n && app_ == nullptr; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (child == nullptr) continue;
        if (static_cast<pid_t>(atspi_accessible_get_process_id(child, nullptr)) == pid) {
          app_ = child;
        } else {
          g_object_unref(child);
        }
      }
      g_object_unref(desktop);
      if (app_ != nullptr) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Every node of the app (or under `from`) that `match` accepts, in tree order. Nodes
  // stay valid until the next search.
  std::vector<Node> findAll(const std::function<bool(const Node&)>& match,
                            AtspiAccessible* from = nullptr) {
    release();
    std::vector<Node> out;
    if (app_ == nullptr) return out;
    // Names and states change as the app runs (Record becomes Stop): read them afresh.
    atspi_accessible_clear_cache(app_);
    walk(from != nullptr ? from : app_, match, out, 0);
    return out;
  }

  // Waits until exactly one showing node has this role and name (or any, when `name` is
  // empty) under `from`; false when none appeared in time.
  bool waitFor(const std::string& role, const std::string& name, Node* found,
               std::chrono::milliseconds limit, AtspiAccessible* from = nullptr) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      auto nodes = findAll(
          [&](const Node& n) { return n.role == role && (name.empty() || n.name == name); }, from);
      if (!nodes.empty()) {
        if (found != nullptr) *found = nodes.front();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The middle of the first showing node of this role and name on the screen, if there is
  // one now.
  std::optional<std::pair<int, int>> centreOf(const std::string& role, const std::string& name) {
    const auto nodes = findAll([&](const Node& n) { return n.role == role && n.name == name; });
    return nodes.empty() ? std::nullopt : centre(nodes.front());
  }

  // The position among the app's windows of the window holding `node`, so that controls of
  // the same name in two windows (the main window and the tray panel) can be told apart.
  static int windowOf(const Node& node) {
    AtspiAccessible* current = node.object;
    g_object_ref(current);
    int index = -1;
    for (int depth = 0; depth < 80 && current != nullptr; ++depth) {
      AtspiAccessible* parent = atspi_accessible_get_parent(current, nullptr);
      if (parent == nullptr) break;
      if (atspi_accessible_get_role(parent, nullptr) == ATSPI_ROLE_APPLICATION) {
        index = atspi_accessible_get_index_in_parent(current, nullptr);
        g_object_unref(parent);
        break;
      }
      g_object_unref(current);
      current = parent;
    }
    if (current != nullptr) g_object_unref(current);
    return index;
  }

  // Runs the node's press action, as a screen reader's "activate" does (a list item lists
  // its focus action first, so the press is found by its name).
  static bool press(const Node& node) {
    AtspiAction* action = atspi_accessible_get_action_iface(node.object);
    if (action == nullptr) return false;
    int index = -1;
    const int count = atspi_action_get_n_actions(action, nullptr);
    for (int i = 0; i < count && index < 0; ++i) {
      if (text(atspi_action_get_action_name(action, i, nullptr)) == "Press") index = i;
    }
    const bool done = index >= 0 && atspi_action_do_action(action, index, nullptr) != FALSE;
    g_object_unref(action);
    return done;
  }

  // Whether the node holds the keyboard focus.
  static bool focused(const Node& node) {
    AtspiStateSet* states = atspi_accessible_get_state_set(node.object);
    if (states == nullptr) return false;
    const bool on = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED) != FALSE;
    g_object_unref(states);
    return on;
  }

  // Whether the node says it can be used now (a disabled control says it cannot).
  static bool enabled(const Node& node) {
    AtspiStateSet* states = atspi_accessible_get_state_set(node.object);
    if (states == nullptr) return false;
    const bool on = atspi_state_set_contains(states, ATSPI_STATE_ENABLED) != FALSE &&
                    atspi_state_set_contains(states, ATSPI_STATE_SENSITIVE) != FALSE;
    g_object_unref(states);
    return on;
  }

  // The middle of the node on the screen, where a click lands on it.
  static std::optional<std::pair<int, int>> centre(const Node& node) {
    AtspiComponent* component = atspi_accessible_get_component_iface(node.object);
    if (component == nullptr) return std::nullopt;
    AtspiRect* box = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (box == nullptr) return std::nullopt;
    const std::pair<int, int> at{box->x + box->width / 2, box->y + box->height / 2};
    g_free(box);
    return at;
  }

 private:
  static std::string text(gchar* s) {
    std::string out = s != nullptr ? s : "";
    g_free(s);
    return out;
  }

  void walk(AtspiAccessible* node, const std::function<bool(const Node&)>& match,
            std::vector<Node>& out, int depth) {
    if (depth > 60) return;
    const int n = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < n; ++i) {
      AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
      if (child == nullptr) continue;
      held_.push_back(child);
      AtspiStateSet* states = atspi_accessible_get_state_set(child);
      const bool showing =
          states != nullptr && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
      if (states != nullptr) g_object_unref(states);
      if (!showing) continue;
      Node entry{child, text(atspi_accessible_get_role_name(child, nullptr)),
                 text(atspi_accessible_get_name(child, nullptr))};
      if (match(entry)) out.push_back(entry);
      walk(child, match, out, depth + 1);
    }
  }

  void release() {
    for (AtspiAccessible* a : held_) g_object_unref(a);
    held_.clear();
  }

  AtspiAccessible* app_ = nullptr;
  std::vector<AtspiAccessible*> held_;
};

}  // namespace tavro::test
