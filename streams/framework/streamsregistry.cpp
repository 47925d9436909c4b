/*
 * Maps class names to creator functions so that modules can be made by name, with one mutex
 * guarding the table.
 */
#include "streamsregistry.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// A local static is built on first use, so registration also works from static initialisers in
// other source files.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, StreamsModuleCreator>& Registry() {
  static std::map<std::string, StreamsModuleCreator> table;
  return table;
}

StreamsModuleCreator Find(const char* className) {
  if (className == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto it = Registry().find(className);
  return it == Registry().end() ? nullptr : it->second;
}

}  // namespace

bool StreamsRegisterModule(const char* className, StreamsModuleCreator creator) {
  if (className == nullptr || creator == nullptr) return false;
  std::lock_guard<std::mutex> guard(RegistryLock());
  // Registering a name again replaces its creator.
  Registry()[className] = creator;
  return true;
}

StreamsLib* StreamsCreateModule(const char* className) {
  StreamsModuleCreator creator = Find(className);
  // Runs after Find has released the lock, so a creator may itself register or create modules.
  return creator ? creator() : nullptr;
}

bool StreamsIsModuleRegistered(const char* className) { return Find(className) != nullptr; }
