#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <twinbane/twinbane_plugin.h>
#include <unistd.h>

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <variant>

namespace twinbane::testing {

// Writes a file under a name given as bytes, which need not be UTF-8 (file names are
// bytes); returns the name.
inline QByteArray WriteFileNamedByBytes(const QByteArray& name, const QByteArray& bytes) {
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0) << name.toStdString();
  if (fd < 0) return name;
  EXPECT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
  ::close(fd);
  return name;
}

// A shipped plug-in module, loaded from where the build puts it ("SimilarImages",
// "PdfViewer"), as the program loads it.
class TPluginLibrary {
 public:
  TPluginLibrary(const QString& folder, const QString& file)
      : library_(QStringLiteral(TWINBANE_TEST_PLUGINS_DIR "/") + folder + QLatin1Char('/') + file) {
    loaded_ = library_.load();
  }

  bool Loaded() const { return loaded_; }
  QString FileName() const { return library_.fileName(); }
  QString Error() const { return library_.errorString(); }

  // The export of that name; fails the test when it is missing.
  template <typename F>
  F Get(const char* name) {
    auto* function = reinterpret_cast<F>(library_.resolve(name));
    EXPECT_NE(function, nullptr) << name << " is not exported";
    return function;
  }

 private:
  QLibrary library_;
  bool loaded_ = false;
};

// Twinbane's settings store as the host table shows it to plug-ins, held in memory:
// values by key path and name, each an integer or a string.
class TMemoryHost {
 public:
  using TValue = std::variant<int32_t, std::string>;
  using TKey = std::pair<std::string, std::string>;

  TMemoryHost() {
    current_ = this;
    table_.struct_size = sizeof(TwinbaneHostApi);
    table_.ReadInteger = [](const char* key, const char* name, int32_t* value) {
      const auto found = current_->values_.find({key, name});
      if (found == current_->values_.end()) return false;
      const auto* number = std::get_if<int32_t>(&found->second);
      if (number == nullptr) return false;
      *value = *number;
      return true;
    };
    table_.WriteInteger = [](const char* key, const char* name, int32_t value) {
      current_->values_[{key, name}] = value;
      return true;
    };
    table_.ReadString = [](const char* key, const char* name, char* buffer,
                           int32_t capacity) -> int32_t {
      const auto found = current_->values_.find({key, name});
      if (found == current_->values_.end()) return -1;
      const auto* text = std::get_if<std::string>(&found->second);
      if (text == nullptr) return -1;
      if (capacity > 0) {
        const size_t n = std::min<size_t>(text->size(), capacity - 1);
        std::memcpy(buffer, text->data(), n);
        buffer[n] = '\0';
      }
      return static_cast<int32_t>(text->size());
    };
    table_.WriteString = [](const char* key, const char* name, const char* value) {
      current_->values_[{key, name}] = std::string(value);
      return true;
    };
    table_.ReadBinary = [](const char*, const char*, void*, int32_t) -> int32_t { return -1; };
    table_.WriteBinary = [](const char*, const char*, const void*, int32_t) { return false; };
    table_.DeleteValue = [](const char* key, const char* name) {
      return current_->values_.erase({key, name}) > 0;
    };
  }
  ~TMemoryHost() { current_ = nullptr; }
  TMemoryHost(const TMemoryHost&) = delete;
  TMemoryHost& operator=(const TMemoryHost&) = delete;

  const TwinbaneHostApi* Table() const { return &table_; }
  std::map<TKey, TValue>& Values() { return values_; }

 private:
  static inline TMemoryHost* current_ = nullptr;
  TwinbaneHostApi table_{};
  std::map<TKey, TValue> values_;
};

}  // namespace twinbane::testing
