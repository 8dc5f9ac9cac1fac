#pragma once
// The user places screen's limits on its two fields, measured in the screen's font: a change is
// accepted when it makes the text shorter, or when the new text needs at most the field's width.
#include <functional>
#include <string>

namespace app {

inline constexpr float kPlaceNameWidth = 180;         // points
inline constexpr float kPlaceDescriptionWidth = 530;  // points

// `measure`: the width of a text drawn in the field's font, in points.
bool acceptsTextChange(const std::string& before, const std::string& after, float limit,
                       const std::function<float(const std::string&)>& measure);

}  // namespace app
