#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/reg_file.h"
#include "platform/registry_store.h"
#include "plugins/plugins.h"

// The functions a plug-in gets to keep its own values in the program's settings store.
// The store is not thread-safe: every call from another thread than the one that made
// the table is refused.

namespace twinbane {

namespace {

std::atomic<TRegistryStore*> g_store{nullptr};
std::atomic<std::thread::id> g_thread{};

// The store, when the call may touch it: the right thread and both names given.
TRegistryStore* StoreFor(const char* key_path, const char* name) {
  if (key_path == nullptr || name == nullptr) return nullptr;
  if (std::this_thread::get_id() != g_thread.load()) return nullptr;
  return g_store.load();
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

bool ReadInteger(const char* key_path, const char* name, int32_t* value) {
  TRegistryStore* store = StoreFor(key_path, name);
  if (store == nullptr || value == nullptr) return false;
  const auto found = store->Value(Utf8(key_path), Utf8(name));
  if (!found || found->type != reg::kDword) return false;
  *value = found->dword;
  return true;
}

bool WriteInteger(const char* key_path, const char* name, int32_t value) {
  TRegistryStore* store = StoreFor(key_path, name);
  if (store == nullptr) return false;
  store->SetDword(Utf8(key_path), Utf8(name), value);
  return true;
}

// Copies at most capacity bytes of bytes (and, for a string, the terminating zero
// within capacity); returns the whole size.
int32_t CopyOut(const QByteArray& bytes, void* buffer, int32_t capacity, bool terminate) {
  if (buffer != nullptr && capacity > 0) {
    const int32_t room = terminate ? capacity - 1 : capacity;
    const int32_t n = std::min<int32_t>(room, static_cast<int32_t>(bytes.size()));
    if (n > 0) std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
    if (terminate) static_cast<char*>(buffer)[n] = '\0';
  }
  return static_cast<int32_t>(bytes.size());
}

int32_t ReadString(const char* key_path, const char* name, char* buffer, int32_t capacity) {
  TRegistryStore* store = StoreFor(key_path, name);
  if (store == nullptr) return -1;
  const auto found = store->Value(Utf8(key_path), Utf8(name));
  if (!found || found->type != reg::kSz) return -1;
  return CopyOut(found->text.toUtf8(), buffer, capacity, true);
}

bool WriteString(const char* key_path, const char* name, const char* value) {
  TRegistryStore* store = StoreFor(key_path, name);
  if (store == nullptr || value == nullptr) return false;
  store->SetString(Utf8(key_path), Utf8(name), Utf8(value));
  return true;
}

int32_t ReadBinary(const char* key_path, const char* name, void* buffer, int32_t capacity) {
  TRegistryStore* store = StoreFor(key_path, name);
  if (store == nullptr) return -1;
  const auto found = store->Value(Utf8(key_path), Utf8(name));
  if (!found || found->type != reg::kBinary) return -1;
  return CopyOut(found->data, buffer, capacity, false);
}

bool WriteBinary(const char* key_path, const char* name, const void* data, int32_t size) {
  TRegistryStore* store = StoreFor(key_path, name);
  if (store == nullptr || size < 0 || (data == nullptr && size > 0)) return false;
  store->SetBinary(Utf8(key_path), Utf8(name),
                   QByteArray(static_cast<const char*>(data), static_cast<int>(size)));
  return true;
}

bool DeleteValue(const char* key_path, const char* name) {
  TRegistryStore* store = StoreFor(key_path, name);
  if (store == nullptr) return false;
  return store->DeleteValue(Utf8(key_path), Utf8(name));
}

const TwinbaneHostApi kHostApi = {
    sizeof(TwinbaneHostApi),
    ReadInteger,
    WriteInteger,
    ReadString,
    WriteString,
    ReadBinary,
    WriteBinary,
    DeleteValue,
};

}  // namespace

const TwinbaneHostApi* PluginHostApi(TRegistryStore& store) {
  g_store.store(&store);
  g_thread.store(std::this_thread::get_id());
  return &kHostApi;
}

}  // namespace twinbane
