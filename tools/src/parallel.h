// Splits row ranges over worker threads. Each row is written by exactly one worker, so
// the result does not depend on the number of threads. An exception thrown by `fn` stops the
// hand-out of further work and is rethrown to the caller once every worker has finished.
#pragma once
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pd {

inline void parallelFor(int n, int threads, const std::function<void(int)>& fn) {
  threads = std::max(1, std::min(threads, n));
  if (threads == 1) {
    for (int i = 0; i < n; ++i) fn(i);
    return;
  }
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i = next++; i < n; i = next++) {
        try {
          fn(i);
        } catch (...) {
          std::lock_guard<std::mutex> l(failureLock);
          if (!failure) failure = std::current_exception();
          next = n;
        }
      }
    });
  for (auto& th : pool) th.join();
  if (failure) std::rethrow_exception(failure);
}

// Rows in blocks of `block` rows.
inline void parallelRows(int rows, int threads, const std::function<void(int, int)>& fn, int block = 16) {
  int blocks = (rows + block - 1) / block;
  parallelFor(blocks, threads, [&](int b) { fn(b * block, std::min(rows, (b + 1) * block)); });
}

}  // namespace pd
