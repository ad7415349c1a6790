/*
 * Counts calls, failures and latencies in relaxed atomics and writes them out as Prometheus text.
 * Recording finds the series of a label value and adds to its counters; writing walks the same
 * series and appends to the caller's string. The two may overlap, so one output can show a call in
 * one counter and not yet in another.
 */
#include "server/metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tolvar {
namespace {

// Nine significant digits without trailing zeros: 0.0005 stays "0.0005" and 10.0 becomes "10".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// Labels a="b" and le="1" give {a="b",le="1"}; without labels no stray comma is left.
std::string Joined(std::string_view labels, std::string_view more) {
  if (labels.empty()) return "{" + std::string(more) + "}";
  return "{" + std::string(labels) + "," + std::string(more) + "}";
}

}  // namespace

// Finds the first bound not below the value, as le is inclusive: 0.001 lands in bucket 1, 0.003 in
// bucket 3 (0.005), and 12 in the last. The sum is kept in whole microseconds so that an integer
// add suffices; negative times add 0.
void LatencyHistogram::Observe(double seconds) {
  const auto bucket = static_cast<std::size_t>(
      std::lower_bound(LATENCY_BUCKETS.begin(), LATENCY_BUCKETS.end(), seconds) - LATENCY_BUCKETS.begin());
  counts_[bucket].fetch_add(1, std::memory_order_relaxed);
  sumMicros_.fetch_add(static_cast<std::uint64_t>(std::llround(std::max(0.0, seconds) * 1e6)),
                       std::memory_order_relaxed);
}

// Buckets are stored singly and summed here, so counts 2, 1, 0 are written as 2, 3, 3. _count
// reuses that sum and so equals the +Inf bucket even while calls are being recorded.
void LatencyHistogram::Write(std::string& out, std::string_view name, std::string_view labels) const {
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i <= LATENCY_BUCKETS.size(); ++i) {
    cumulative += counts_[i].load(std::memory_order_relaxed);
    const std::string bound = i < LATENCY_BUCKETS.size() ? Number(LATENCY_BUCKETS[i]) : "+Inf";
    out.append(name).append("_bucket").append(Joined(labels, "le=\"" + bound + "\""));
    out.append(" ").append(std::to_string(cumulative)).append("\n");
  }
  const std::string braces = labels.empty() ? "" : "{" + std::string(labels) + "}";
  out.append(name).append("_sum").append(braces).append(" ");
  out.append(Number(static_cast<double>(sumMicros_.load(std::memory_order_relaxed)) / 1e6)).append("\n");
  out.append(name).append("_count").append(braces).append(" ").append(std::to_string(cumulative)).append("\n");
}

// series_ is sized from values_, which must stay declared before it.
CallFigures::CallFigures(std::string name, std::string help, std::string label, std::vector<std::string> values)
    : name_(std::move(name)),
      help_(std::move(help)),
      label_(std::move(label)),
      values_(std::move(values)),
      series_(std::make_unique<Series[]>(values_.size())) {}

// values_ must not be empty, since an unknown value falls back to its last index.
std::size_t CallFigures::IndexOf(std::string_view value) const {
  const auto found = std::find(values_.begin(), values_.end(), value);
  return found == values_.end() ? values_.size() - 1 : static_cast<std::size_t>(found - values_.begin());
}

// A failed call counts in calls and latency as well as in failures.
void CallFigures::Record(std::string_view value, double seconds, bool failed) {
  Series& series = series_[IndexOf(value)];
  series.calls.fetch_add(1, std::memory_order_relaxed);
  if (failed) series.failures.fetch_add(1, std::memory_order_relaxed);
  series.latency.Observe(seconds);
}

// Loops over the series once per family, because the format keeps a metric's lines together under
// its HELP and TYPE.
void CallFigures::Write(std::string& out) const {
  const auto family = [&](const std::string& suffix, const std::string& help, const char* type) {
    out.append("# HELP ").append(name_).append(suffix).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name_).append(suffix).append(" ").append(type).append("\n");
  };
  const auto labels = [&](std::size_t i) { return label_ + "=\"" + values_[i] + "\""; };
  family("_total", help_ + ": calls", "counter");
  for (std::size_t i = 0; i < values_.size(); ++i) {
    out.append(name_).append("_total{").append(labels(i)).append("} ");
    out.append(std::to_string(series_[i].calls.load(std::memory_order_relaxed))).append("\n");
  }
  family("_failures_total", help_ + ": calls that failed", "counter");
  for (std::size_t i = 0; i < values_.size(); ++i) {
    out.append(name_).append("_failures_total{").append(labels(i)).append("} ");
    out.append(std::to_string(series_[i].failures.load(std::memory_order_relaxed))).append("\n");
  }
  family("_seconds", help_ + ": latency", "histogram");
  for (std::size_t i = 0; i < values_.size(); ++i) series_[i].latency.Write(out, name_ + "_seconds", labels(i));
}

void WriteGauge(std::string& out, const Gauge& gauge) {
  out.append("# HELP ").append(gauge.name).append(" ").append(gauge.help).append("\n");
  out.append("# TYPE ").append(gauge.name).append(" gauge\n");
  out.append(gauge.name).append(" ").append(Number(gauge.read())).append("\n");
}

}  // namespace tolvar
