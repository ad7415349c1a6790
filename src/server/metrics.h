#pragma once
// The operator's figures, written in the Prometheus text format: counters and latency
// histograms under a fixed set of label values (so a client cannot make up new series),
// and gauges read when the figures are asked for. Safe from any thread; recording takes
// no lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// Latency buckets in seconds, shared by every histogram.
inline constexpr std::array<double, 14> LATENCY_BUCKETS = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                           0.1,    0.25,  0.5,    1,     2.5,   5,    10};

class LatencyHistogram {
 public:
  void Observe(double seconds);
  // The series lines of this histogram for `name` with `labels` ("a=\"b\"", may be empty).
  void Write(std::string& out, std::string_view name, std::string_view labels) const;

 private:
  std::array<std::atomic<std::uint64_t>, LATENCY_BUCKETS.size() + 1> counts_{};  // the last is +Inf
  std::atomic<std::uint64_t> sumMicros_{0};
};

// Calls, errors and latencies of one family, by a label whose values are known up front.
class CallFigures {
 public:
  // `values`: every value the label takes; anything else counts under the last one.
  CallFigures(std::string name, std::string help, std::string label, std::vector<std::string> values);
  void Record(std::string_view value, double seconds, bool failed);
  void Write(std::string& out) const;
  // The label value `value` counts under.
  std::string_view LabelOf(std::string_view value) const { return values_[IndexOf(value)]; }

 private:
  struct Series {
    std::atomic<std::uint64_t> calls{0};
    std::atomic<std::uint64_t> failures{0};
    LatencyHistogram latency;
  };
  std::size_t IndexOf(std::string_view value) const;

  std::string name_;
  std::string help_;
  std::string label_;
  std::vector<std::string> values_;
  std::unique_ptr<Series[]> series_;
};

// A gauge's name, help and how to read it.
struct Gauge {
  std::string name;
  std::string help;
  std::function<double()> read;
};

void WriteGauge(std::string& out, const Gauge& gauge);

}  // namespace tolvar
