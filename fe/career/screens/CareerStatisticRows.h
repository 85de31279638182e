#pragma once
// The rows of the career status's statistics page, built from one statistics snapshot: headers,
// figures and the two ratio rows that show a slider. Each row keeps its label text and its value
// text as they are shown.
#include <cstdint>

struct CareerStatistics;

enum
{
    CAREER_STATISTIC_ROW_RATIO = 1,  // the value is a ratio shown with a slider
    CAREER_STATISTIC_ROW_HEADER = 2,
    CAREER_STATISTIC_TEXT = 64,
    CAREER_STATISTIC_MAX_ROWS = 48,
};

struct CareerStatisticRow
{
    char Label[CAREER_STATISTIC_TEXT];
    char Value[CAREER_STATISTIC_TEXT];
    float Ratio;
    uint8_t Flags;
};

// Fills the rows of the snapshot (the career's stage-complete flags, stage records and current
// career car are read as they are now); returns how many (at most `capacity`).
int BuildCareerStatisticRows(const CareerStatistics &statistics, CareerStatisticRow *rows, int capacity);
