// Settings, permissions and the data facade over the store.
#include <algorithm>

#include "core/AppCore.h"
#include "domain/OverviewBuilder.h"
#include "synthesis/NetworkLog.h"
#include "synthesis/UserKeyStore.h"

namespace tavro {

namespace {

// The item of a core built without a credential store: holds nothing, takes nothing.
class NoCredentials final : public CredentialStore {
 public:
  std::optional<bool> exists() override { return std::nullopt; }
  std::optional<std::string> read() override { return std::nullopt; }
  Outcome write(const std::string&, bool) override { return Outcome::unavailable; }
  Outcome remove(bool) override { return Outcome::unavailable; }
};

// What the AI Provider page says after a save; the key never appears in it.
std::string keyMessage(CredentialStore::Outcome outcome, bool clearing) {
  switch (outcome) {
    case CredentialStore::Outcome::done:
      return clearing ? "Saved. The key was removed from your login keyring."
                      : "Saved. The key is stored in your login keyring.";
    case CredentialStore::Outcome::unavailable:
      return clearing ? "No keyring answers on this computer, so nothing was removed."
                      : "No keyring answers on this computer, so the key was not saved. Tavro "
                        "keeps keys only in your login keyring; nothing was stored.";
    case CredentialStore::Outcome::locked:
      return clearing ? "Your login keyring stayed locked, so the key was not removed."
                      : "Your login keyring stayed locked, so the key was not saved.";
    case CredentialStore::Outcome::failed:
      break;
  }
  return clearing ? "The key is still in your login keyring: it could not be removed."
                  : "Your login keyring did not take the key, so it was not saved.";
}

}  // namespace

CredentialStore& AppCore::credentials() {
  static NoCredentials none;
  return parts_.credentials ? *parts_.credentials : none;
}

const Environment& AppCore::environmentLookup() const { return *parts_.environment; }

bool AppCore::storeSetting(std::string_view key, const std::string& value) {
  store_->settings().setSetting(key, value);
  return store_->settings().setting(key) == value;
}

void AppCore::refreshPermissions() {
  const PermissionStatus status =
      parts_.permissions ? parts_.permissions->status() : PermissionStatus{};
  publish(&AppState::permissions, StateField::permissions, status);
}

void AppCore::requestPermissions() {
  if (parts_.permissions) {
    // Switches the accessibility bus on (desktop-wide, and it stays on).
    (void)parts_.permissions->promptAccessibility();
    // Screen capture needs an X11 session; no settings pane can grant it, so none is opened.
    (void)parts_.permissions->requestScreenRecording();
  }
  refreshPermissions();
}

void AppCore::setOffline(bool offline) {
  publish(&AppState::offline, StateField::offline, offline);
  net_->setOffline(offline);
}

void AppCore::setAppearance(AppearancePreference value) {
  publish(&AppState::appearance, StateField::appearance, value);
  storeWork_.post([this, value](const std::stop_token&) {
    store_->settings().setSetting("appearance", rawValue(value));
  });
}

ProviderSettingsView AppCore::providerSettings() {
  ProviderSettingsView view;
  const std::optional<std::string> mode = store_->settings().setting("provider_mode");
  view.mode = !mode || mode->empty() || *mode == "local" ? "proxy" : *mode;
  if (auto url = store_->settings().setting("byok_base_url"); url && !url->empty())
    view.byokBaseUrl = url;
  // The keyring is never asked from here (this runs while views draw): the presence comes
  // from the last look-up in the background. An older key still in the settings counts.
  bool present = false;
  {
    std::lock_guard guard(keyPresenceLock_);
    present = keyPresent_.value_or(false);
  }
  const std::optional<std::string> legacy = store_->settings().setting("byok_api_key");
  view.hasKey = present || (legacy && !legacy->empty());
  return view;
}

void AppCore::refreshKeyPresence() {
  const std::optional<bool> present = UserKeyStore::hasKey(*store_, credentials());
  std::lock_guard guard(keyPresenceLock_);
  keyPresent_ = present.value_or(false);
}

ProviderSettingsResult AppCore::setProviderSettings(const ProviderSettingsUpdate& update) {
  // The key goes first: a mode and address pointing at a provider whose key the keyring
  // refused would leave recaps failing where the previous settings worked.
  std::string message;
  if (update.byokApiKey) {
    const bool clearing = update.byokApiKey->empty();
    CredentialStore::Outcome outcome =
        UserKeyStore::write(*update.byokApiKey, *store_, credentials());
    // A removal counts only once a look that unlocks nothing finds no item left.
    if (clearing && outcome == CredentialStore::Outcome::done &&
        credentials().exists().value_or(false)) {
      outcome = CredentialStore::Outcome::failed;
    }
    message = keyMessage(outcome, clearing);
    if (outcome != CredentialStore::Outcome::done) {
      refreshKeyPresence();
      return {false, message};
    }
  }
  bool stored = true;
  if (update.mode) stored = storeSetting("provider_mode", *update.mode) && stored;
  if (update.byokBaseUrl) stored = storeSetting("byok_base_url", *update.byokBaseUrl) && stored;
  refreshKeyPresence();
  if (!stored) {
    return {false, "The settings could not be saved: the database did not take them."};
  }
  if (message.empty()) message = "Saved.";
  return {true, message};
}

std::string AppCore::profileRole() {
  return store_->settings().setting("profile_role").value_or("");
}

std::string AppCore::profileSummary() {
  return store_->settings().setting("profile_summary").value_or("");
}

bool AppCore::setProfileRole(const std::string& text) { return storeSetting("profile_role", text); }

bool AppCore::setProfileSummary(const std::string& text) {
  return storeSetting("profile_summary", text);
}

int64_t AppCore::capturesCountSince(int64_t sinceMs) {
  return store_->frames().capturesCountSince(sinceMs);
}

int64_t AppCore::pendingFrames(int64_t fromMs, int64_t toMs) {
  return store_->frames().pendingFramesInRange(fromMs, toMs);
}

std::vector<NetworkLogEntry> AppCore::networkLog() { return net_->snapshot(); }

Overview AppCore::overview(int64_t from, int64_t to, const std::optional<std::string>& project) {
  OverviewBuilder::Accumulator year(project);
  if (!store_->frames().forEachOverviewRow(from, to,
                                           [&](const OverviewRowView& row) { year.add(row); })) {
    return OverviewBuilder::build({}, to, project);
  }
  return year.finish(to);
}

std::vector<Client> AppCore::listClients() { return store_->catalog().listClients(); }

std::vector<Project> AppCore::listProjects() { return store_->catalog().listProjects(); }

std::vector<Invoice> AppCore::listInvoices() { return store_->billing().listInvoices(); }

std::vector<Category> AppCore::listCategories() { return store_->catalog().listCategories(); }

std::vector<Task> AppCore::listTasks(int64_t projectId) {
  return store_->catalog().listTasks(projectId);
}

int64_t AppCore::createClient(const Client& client) {
  return store_->catalog().createClient(client.name, client.defaultRate, client.currency);
}

bool AppCore::updateClient(const Client& client) { return store_->catalog().updateClient(client); }

bool AppCore::archiveClient(int64_t id) {
  // The store archives the client's projects in the same transaction.
  return invalidateSynthesis([&] { return store_->catalog().archiveClient(id); });
}

int64_t AppCore::createProject(const Project& project) {
  // A new project starts without a description; the page sets none.
  Project row = project;
  row.description = std::nullopt;
  return store_->catalog().createProject(row);
}

bool AppCore::updateProject(const Project& project) {
  if (!project.id) return false;
  return invalidateSynthesis([&] { return store_->catalog().updateProjectWithHints(project); });
}

bool AppCore::updateProjectHints(int64_t projectId, const Hints& hints) {
  // Hints enter the prompt and the rollup's project guess: a summary made with the old
  // ones must not be served.
  return invalidateSynthesis(
      [&] { return store_->catalog().updateProjectHints(projectId, hints); });
}

bool AppCore::archiveProject(int64_t id) {
  return invalidateSynthesis([&] { return store_->catalog().archiveProject(id); });
}

std::vector<ProjectTotal> AppCore::projectTotals() { return store_->catalog().projectTotals(); }

std::optional<std::string> AppCore::dayIntent(const std::string& date) {
  return store_->settings().dayIntent(date);
}

bool AppCore::setDayIntent(const std::string& date, const std::string& text) {
  store_->settings().setDayIntent(date, text, parts_.clock->nowMs());
  return store_->settings().dayIntent(date) == text;
}

}  // namespace tavro
