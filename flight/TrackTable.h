#pragma once
// The built-in race tracks: start, panorama centre, start orientation and the orbs in flying
// order. Plain constant data with no dependencies, read by the game and by the data builder
// (which keeps the tracks' valleys open in the height field).
#include <array>
#include <cstddef>
#include <span>

namespace flight {

struct LatLon {
  double latitude = 0;
  double longitude = 0;
};

struct TrackDefinition {
  int id;
  const char* name;
  LatLon start;
  LatLon centre;
  float startYaw;   // radians, compass heading of the nose
  float startRoll;  // radians, π/2 = wings level
  std::span<const LatLon> orbs;
};

namespace track_data {
inline constexpr LatLon kOrbs0[] = {
    {46.224, 7.411},   {46.199, 7.416},   {46.177, 7.411},   {46.157, 7.399},   {46.127, 7.392},   {46.08, 7.401},
    {46.054, 7.384},   {46.036, 7.393},   {46.0161, 7.4316}, {46.0055, 7.4638}, {46.0053, 7.5273}, {46.0193, 7.5549},
    {46.0575, 7.5794}, {46.0773, 7.5686}, {46.1414, 7.5206}, {46.162, 7.5048},  {46.1786, 7.4875}, {46.2138, 7.3911}};
inline constexpr LatLon kOrbs1[] = {
    {46.509047, 8.025886}, {46.451686, 8.077484}, {46.400709, 8.029081}, {46.379559, 8.002305}, {46.349926, 7.996962},
    {46.320611, 8.001142}, {46.304062, 7.977041}, {46.296954, 7.957383}, {46.289524, 7.937034}, {46.279997, 7.913555},
    {46.237912, 7.867354}, {46.225047, 7.850013}, {46.19899, 7.820065},  {46.178878, 7.80371},  {46.154464, 7.792168},
    {46.106993, 7.785848}, {46.051101, 7.771864}, {46.029388, 7.756645}, {46.012127, 7.730923}, {45.990253, 7.696723},
    {45.982407, 7.67761},  {45.976512, 7.65933}};
inline constexpr LatLon kOrbs2[] = {
    {46.719993, 7.855395}, {46.695234, 7.845849}, {46.661213, 7.865077}, {46.647016, 7.879707}, {46.630489, 7.901391},
    {46.617845, 7.902316}, {46.611142, 7.902201}, {46.603095, 7.906592}, {46.587448, 7.909999}, {46.564474, 7.906371},
    {46.548308, 7.90184},  {46.539389, 7.901317}, {46.530491, 7.897776}, {46.522912, 7.892404}, {46.508644, 7.8636},
    {46.483847, 7.877955}, {46.486891, 7.906008}, {46.536599, 7.962356}, {46.572144, 8.006556}};
inline constexpr LatLon kOrbs3[] = {
    {46.363572, 6.957216}, {46.372031, 6.940037}, {46.396844, 6.923656}, {46.414106, 6.927524}, {46.43016, 6.910434},
    {46.439944, 6.889639}, {46.451581, 6.835336}, {46.439132, 6.760238}, {46.415342, 6.744466}, {46.396884, 6.747436},
    {46.383251, 6.755973}, {46.373577, 6.773554}, {46.35269, 6.814802}};
inline constexpr float kLevelRoll = 1.5707964f;
}  // namespace track_data

// Headings are the single-precision radians of 177°, 140°, 210° and 300°.
inline constexpr std::array<TrackDefinition, 4> kTrackTable = {{
    {0,
     "Val d'Hérens & Grande Dixence",
     {46.248687, 7.409156},
     {46.119, 7.449},
     3.0892327f,
     track_data::kLevelRoll,
     track_data::kOrbs0},
    {1,
     "Aletsch & Matterhorn",
     {46.521038, 8.01271},
     {46.223422, 7.839576},
     2.4434609f,
     track_data::kLevelRoll,
     track_data::kOrbs1},
    {2,
     "Interlaken & Jungfraujoch",
     {46.751915, 7.884053},
     {46.614179, 7.88196},
     3.6651914f,
     track_data::kLevelRoll,
     track_data::kOrbs2},
    {3,
     "Lac léman",
     {46.34717, 6.992288},
     {46.405451, 6.873926},
     5.2359877f,
     track_data::kLevelRoll,
     track_data::kOrbs3},
}};

}  // namespace flight
