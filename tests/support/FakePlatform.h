#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/Permissions.h"
#include "core/TerminationGuard.h"
#include "seams/Environment.h"

namespace tavro::test {

// An environment of exactly the variables a test names.
class MapEnvironment : public Environment {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  std::optional<std::string> get(const std::string& name) const override {
    std::lock_guard lock(mutex_);
    auto it = vars_.find(name);
    if (it == vars_.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string& name, const std::string& value) {
    std::lock_guard lock(mutex_);
    vars_[name] = value;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> vars_;
};

// Counts how the guard is taken and let go, and announces shutdowns when a test says so.
class FakeTerminationGuard : public TerminationGuard {
 public:
  void acquire() override {
    std::lock_guard lock(mutex_);
    ++acquired;
    held = true;
  }
  void release() override {
    std::lock_guard lock(mutex_);
    if (held) ++released;
    held = false;
  }
  void setShutdownHandler(ShutdownHandler h) override {
    std::lock_guard lock(mutex_);
    handler = std::move(h);
  }
  // As the system would: from another thread than the core's main thread.
  void announce(bool starting) {
    ShutdownHandler h;
    {
      std::lock_guard lock(mutex_);
      h = handler;
    }
    if (h) h(starting);
  }
  bool isHeld() {
    std::lock_guard lock(mutex_);
    return held;
  }

  std::mutex mutex_;
  int acquired = 0;
  int released = 0;
  bool held = false;
  ShutdownHandler handler;
};

// Grants as a test sets them.
class FakePermissions : public Permissions {
 public:
  PermissionStatus status() override { return grants; }
  bool promptAccessibility() override { return grants.accessibility; }
  bool requestScreenRecording() override { return grants.screenRecording; }
  void openScreenRecordingSettings() override {}
  void openAccessibilitySettings() override {}

  PermissionStatus grants{true, true};
};

}  // namespace tavro::test
