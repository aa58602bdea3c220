#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <benchmark/benchmark.h>

#include "bench/bench_stats.hpp"
#include "platform/message_pack_codec.hpp"
#include "server/services/database_service.hpp"

namespace kasdor {

// A private store for one benchmark, opened at once and removed afterwards; its folder's name
// begins with `name`. On tmpfs (when the machine has one) the figures show the work without the
// disk's flushes.
class BenchStore {
public:
  enum class Place { TEMP_FOLDER, TMPFS };

  explicit BenchStore(Place place = Place::TEMP_FOLDER, const std::string& name = "kasdor-bench") {
    namespace fs = std::filesystem;
    const fs::path base = place == Place::TMPFS && ::access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    std::string pattern = (base / (name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    _dir = pattern;
    DatabaseService::open(_dir);
  }
  ~BenchStore() {
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }
  BenchStore(const BenchStore&) = delete;
  BenchStore& operator=(const BenchStore&) = delete;

  const std::filesystem::path& dir() const { return _dir; }

private:
  std::filesystem::path _dir;
};

// The durable write alone of one record, its values encoded beforehand so that no encoding is
// timed: a group save of it per iteration, as a request makes it, into a store on the disk or,
// when the benchmark's second argument is 1, on tmpfs (the work without the flushes).
inline void time_group_writes(benchmark::State& state, std::string_view table, std::string_view key,
                              const Dictionary& record) {
  BenchStore store(state.range(1) ? BenchStore::Place::TMPFS : BenchStore::Place::TEMP_FOLDER);
  Dictionary encoded;
  for (std::size_t i = 0; i < record.size(); ++i)
    encoded.set(record.key_at(i), MessagePackCodec::encode_for_reuse(record.value_at(i)));
  const RecordWrite write{std::string(table), std::string(key), std::move(encoded)};
  IterationTimes times;
  for (auto _ : state) {
    times.start();
    if (!DatabaseService::save_group({write}))
      state.SkipWithError("save failed");
    times.stop();
  }
  times.report(state);
}

} // namespace kasdor
