#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Frame times counted in buckets of 10 microseconds up to a quarter of a
// second (longer frames share the last bucket), so that measuring a long run
// does not itself make the resident set grow.
class FrameTimes {
public:
    FrameTimes() : buckets(BUCKETS, 0) {}

    void add(long long microseconds) {
        const auto bucket = static_cast<std::size_t>(std::max(microseconds, 0LL) / BUCKET_US);
        ++buckets[std::min(bucket, BUCKETS - 1)];
        ++count;
    }

    long long frames() const { return count; }

    // The upper edge, in milliseconds, of the bucket that holds the given
    // fraction (0 to 1) of the frames; 0 when none were counted.
    double percentile(double fraction) const {
        if (count == 0) {
            return 0;
        }
        const auto wanted =
            std::max(1LL, static_cast<long long>(std::ceil(fraction * static_cast<double>(count))));
        long long seen = 0;
        for (std::size_t i = 0; i < buckets.size(); ++i) {
            seen += buckets[i];
            if (seen >= wanted) {
                return static_cast<double>((static_cast<long long>(i) + 1) * BUCKET_US) / 1000.0;
            }
        }
        return static_cast<double>(static_cast<long long>(BUCKETS) * BUCKET_US) / 1000.0;
    }

private:
    static constexpr long long BUCKET_US = 10;
    static constexpr std::size_t BUCKETS = 25000;

    std::vector<long long> buckets;
    long long count = 0;
};
