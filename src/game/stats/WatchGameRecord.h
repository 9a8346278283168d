#pragma once
// One game played on the companion watch: its score, play time, bonus points, best combo
// and one entry (word and spell time) per word made. Plain values; any thread.

#include <cstdint>
#include <string>
#include <vector>

struct WatchGameRecordEntry {
    std::string word;
    float spell_time = 0.0f;

    friend bool operator==(const WatchGameRecordEntry&, const WatchGameRecordEntry&) = default;
};

struct WatchGameRecord {
    std::int32_t score = 0;
    float play_time = 0.0f;
    std::int32_t bonus_points = 0;
    std::int32_t best_speed_combo = 0;
    std::vector<WatchGameRecordEntry> entries;

    friend bool operator==(const WatchGameRecord&, const WatchGameRecord&) = default;
};
