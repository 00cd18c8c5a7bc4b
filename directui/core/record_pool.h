// Spare records of a kind that is made and released by the thousand in every
// paint (brushes, matrices): released records are kept for reuse instead of
// going back to the allocator, up to a small number.
#pragma once

#include <cstddef>
#include <vector>

namespace exdui {

template <class T, size_t kKeep = 64>
class RecordPool {
 public:
  RecordPool() = default;
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;
  ~RecordPool() {
    for (T* record : spare_) delete record;
  }

  // A record in its default state.
  T* Take() {
    if (spare_.empty()) return new T();
    T* record = spare_.back();
    spare_.pop_back();
    *record = T();
    return record;
  }

  void Give(T* record) {
    if (spare_.size() < kKeep) {
      spare_.push_back(record);
    } else {
      delete record;
    }
  }

 private:
  std::vector<T*> spare_;
};

}  // namespace exdui
