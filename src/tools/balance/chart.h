#pragma once
// The report's picture for one play mode: score and wave histograms per difficulty (each panel on its
// own scales), the difficulty curve (median score and wave with their 10-90 % range, coins per minute),
// and what ended the runs (obstacle kinds, the dead line, the time cap) as shares per difficulty.
// Drawn with the game's canvas drawing and fonts, painted on the CPU and written as PNG; needs the
// resource root set (for the font).
#include <string>
#include <vector>

#include "game/ks_enums.h"
#include "tools/balance/report.h"

namespace balance {

struct ChartCaption {
    std::string title;     // first line
    std::string subtitle;  // second line: runs, seeds, cap
};

// `groups` are this mode's, ordered by difficulty. False with `error` set when the file cannot be written.
bool WriteModeChart(const std::string& file, const ChartCaption& caption, const std::vector<GroupStats>& groups,
                    std::string& error);

}  // namespace balance
