// The sky, star and moon pictures.
#pragma once
#include <string>

#include "image_io.h"

namespace pd {

// Age of the moon in days that picture `index` (0..99) shows: the middle of the ages the
// viewer maps to that index.
double moonAgeForIndex(int index);
// Share of the disc that is lit at an age (0 new .. 1 full).
double litFraction(double ageDays);
// The moon picture: `albedo` is an equirectangular map of the whole moon (grey or RGB),
// longitude -180..180 from left to right; size x size RGBA with a transparent background.
Image moonPicture(const Image& albedo, double ageDays, int size);

// Face of the sky cube: "1" +X (east), "3" -X, "t" +Y (up), "b" -Y, "4" +Z (south), "2" -Z.
Image skyFace(const std::string& face, int size);
Image starSprite(int size);

}  // namespace pd
