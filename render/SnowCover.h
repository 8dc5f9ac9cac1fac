#pragma once
// Where the season's snow lies: the altitude of the seasonal snow line for a day of the year in
// the Alps (lowest in February, near 1000 m in January; highest in late summer, near 2800 m in
// July, from where only the permanent snow and the glaciers stay white). The terrain shader lays
// the snow over the colour tiles above that line, lower on shaded north faces and higher on sunny
// south faces, and leaves steep rock bare.
namespace render {

// No seasonal snow (far above any summit): fast mode and the analysis shadings.
inline constexpr float kNoSnowLine = 100000.0f;

// The seasonal snow line in metres for `month` (1 … 12) and `day` (1 … 31): a yearly curve
// between about 900 m in mid-February and 3000 m in mid-August.
float seasonalSnowLine(int month, int day);

}  // namespace render
