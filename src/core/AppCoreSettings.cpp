// Settings, permissions and the data facade over the store.
#include "core/AppCore.h"

#include "synthesis/NetworkLog.h"

namespace tavro {

void AppCore::refreshPermissions() {}

void AppCore::requestPermissions() {}

void AppCore::setOffline(bool) {}

void AppCore::setAppearance(AppearancePreference) {}

ProviderSettingsView AppCore::providerSettings() { return {}; }

ProviderSettingsResult AppCore::setProviderSettings(const ProviderSettingsUpdate&) { return {}; }

std::string AppCore::profileRole() { return {}; }

std::string AppCore::profileSummary() { return {}; }

bool AppCore::setProfileRole(const std::string&) { return false; }

bool AppCore::setProfileSummary(const std::string&) { return false; }

int64_t AppCore::capturesCountSince(int64_t sinceMs) {
  return store_->frames().capturesCountSince(sinceMs);
}

std::vector<NetworkLogEntry> AppCore::networkLog() { return net_->snapshot(); }

Overview AppCore::overview(int64_t, int64_t, const std::optional<std::string>&) { return {}; }

std::vector<Client> AppCore::listClients() { return store_->catalog().listClients(); }

std::vector<Project> AppCore::listProjects() { return store_->catalog().listProjects(); }

std::vector<Invoice> AppCore::listInvoices() { return store_->billing().listInvoices(); }

std::vector<Category> AppCore::listCategories() { return store_->catalog().listCategories(); }

std::vector<Task> AppCore::listTasks(int64_t projectId) {
  return store_->catalog().listTasks(projectId);
}

int64_t AppCore::createClient(const Client&) { return 0; }

bool AppCore::updateClient(const Client&) { return false; }

bool AppCore::archiveClient(int64_t) { return false; }

int64_t AppCore::createProject(const Project&) { return 0; }

bool AppCore::updateProject(const Project&) { return false; }

bool AppCore::updateProjectHints(int64_t, const Hints&) { return false; }

bool AppCore::archiveProject(int64_t) { return false; }

std::vector<ProjectTotal> AppCore::projectTotals() { return store_->catalog().projectTotals(); }

std::optional<std::string> AppCore::dayIntent(const std::string& date) {
  return store_->settings().dayIntent(date);
}

bool AppCore::setDayIntent(const std::string&, const std::string&) { return false; }

}  // namespace tavro
