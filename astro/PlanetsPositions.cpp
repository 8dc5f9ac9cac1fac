// Planet positions after Meeus, Astronomical Formulae for Calculators: mean elements of the date,
// the principal periodic perturbations, the Sun with its higher-accuracy terms, and the
// geocentric reduction. Pluto from the approximate Keplerian elements of Standish (JPL).
// Magnitudes after the Explanatory Supplement to the Astronomical Almanac (1992).
#include "astro/PlanetsPositions.h"

#include <cmath>

#include "platform/Localization.h"
#include "platform/Math.h"

namespace astro {

namespace {

double reduce360(double x) {
  x = std::fmod(x, 360.0);
  return x < 0 ? x + 360.0 : x;
}
double poly(const double c[3], double t) { return c[0] + t * (c[1] + t * c[2]); }
double ceilTo(double x, double step) { return std::ceil(x / step - 1e-9) * step; }
double floorTo(double x, double step) { return std::floor(x / step + 1e-9) * step; }

// Mean elements of the date: L, M, e, i, Ω as c0 + c1·T + c2·T² (degrees), and a (AU).
struct ElementRow {
  double L[3], M[3], e[3], i[3], node[3], a;
};
constexpr ElementRow kElements[7] = {
    {{178.17908, 149474.08, 0.0003011},
     {102.27938, 149472.52, 0.000007},
     {0.20561421, 0.00002046, -0.00000003},
     {7.002881, 0.0018608, -0.0000183},
     {47.145943, 1.1852083, 0.0001739},
     0.3870983},
    {{342.76706, 58519.21, 0.0003097},
     {212.60323, 58517.805, 0.001286},
     {0.00682069, -0.00004774, 0.000000091},
     {3.393631, 0.0010058, -0.000001},
     {75.77965, 0.89985, 0.00041},
     0.7233298},
    {{293.73734, 19141.695, 0.0003107},
     {319.51913, 19139.855, 0.000181},
     {0.0933129, 0.000092064, -0.000000077},
     {1.850333, -0.000675, 0.0000126},
     {48.78644, 0.7709917, -0.0000014},
     1.5236794},
    {{238.04926, 3036.302, 0.0003347},
     {225.32832, 3034.6921, -0.000722},
     {0.04833475, 0.00016418, -0.0000004676},
     {1.308736, -0.0056961, 0.0000039},
     {99.44341, 1.01053, 0.00035222},
     5.202603},
    {{266.5644, 1223.5099, 0.0003245},
     {175.46622, 1221.5515, -0.000502},
     {0.05589232, -0.0003455, -0.000000728},
     {2.492519, -0.0039189, -0.00001549},
     {112.79041, 0.8731951, -0.00015218},
     9.554912},
    {{244.19746, 429.86356, 0.000316},
     {72.64878, 428.37912, 0.0000788},
     {0.0463444, -0.00002658, 0.000000077},
     {0.772464, 0.0006253, 0.0000395},
     {73.47711, 0.4986678, 0.0013117},
     19.218447},
    {{84.45799, 219.88591, 0.0003205},
     {37.73063, 218.46133, -0.00007032},
     {0.00899704, 0.00000633, -0.000000002},
     {1.779242, -0.0095436, -0.0000091},
     {130.6814, 1.098935, 0.00024987},
     30.110388},
};

enum Planet { Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto };

struct SunPlace {
  double meanAnomaly;  // degrees
  double longitude;    // apparent, degrees
  double radius;       // AU
  double obliquity;    // degrees
};

SunPlace sunPlace(double t) {
  SunPlace s;
  const double m = 358.47583 + 35999.04975 * t - 0.000150 * t * t - 0.0000033 * t * t * t;
  const double mr = m * math::kRadiansPerDegree;
  const double c = (1.91946 - 0.004789 * t - 0.000014 * t * t) * std::sin(mr) +
                   (0.020094 - 0.0001 * t) * std::sin(2 * mr) + 0.000293 * std::sin(3 * mr);
  const double l = 279.69668 + 36000.76892 * t + 0.0003025 * t * t;
  const double e = 0.01675104 - 0.0000418 * t - 0.000000126 * t * t;
  const double nu = (m + c) * math::kRadiansPerDegree;
  // Perturbations by Venus, Jupiter and the Moon, and the long-period term (radians).
  const double a = 2.6743681596703643 + 393.0264240715687 * t;
  const double b = 3.7798597685819413 + 786.0528481431375 * t;
  const double cc = 5.45747033771015 + 575.3366092597051 * t;
  const double d = 6.121568154557095 + 7771.377620340587 * t - 0.000025132742608662306 * t * t;
  const double ee = 4.035026919233776 + 0.35255652826040174 * t;
  const double h = 6.167993915209207 + 1150.6732202647397 * t;
  s.radius = 1.0000002 * (1 - e * e) / (1 + e * std::cos(nu)) + 0.00000543 * std::sin(a) + 0.00001575 * std::sin(b) +
             0.00001627 * std::sin(cc) + 0.00003076 * std::cos(d) + 0.00000927 * std::sin(h);
  const double omega = 259.18 - 1934.142 * t;
  s.longitude =
      reduce360(l + c + 0.00134 * std::cos(a) + 0.00154 * std::cos(b) + 0.00200 * std::cos(cc) + 0.00179 * std::sin(d) +
                0.00178 * std::sin(ee) - 0.00569 - 0.00479 * std::sin(omega * math::kRadiansPerDegree));
  s.meanAnomaly = m;
  s.obliquity = 23.452294 - 0.0130125 * t - 0.00000164 * t * t + 0.000000503 * t * t * t +
                0.00256 * std::cos(omega * math::kRadiansPerDegree);
  return s;
}

// Periodic perturbations of one planet: added to the elements (degrees; e and a in their units)
// and to the heliocentric longitude (degrees), latitude (degrees) and radius vector (AU).
struct Perturbations {
  double meanLongitude = 0, meanAnomaly = 0, eccentricity = 0, semiMajorAxis = 0;
  double longitude = 0, latitude = 0, radius = 0;
};

// Mean anomalies in radians of the Sun (s) and the planets (index of Planet) at T.
struct MeanAnomalies {
  double sun;
  double planet[7];
};

// Perturbations of Mercury by Venus and Jupiter.
Perturbations mercuryPerturbations(double t) {
  Perturbations d;
  // Mercury's own arguments use the double-precision rates.
  const double m = (102.27938 + 149472.51529 * t) * math::kRadiansPerDegree,
               v = (212.60322 + 58517.80387 * t) * math::kRadiansPerDegree,
               j = (225.32833 + 3034.69202 * t) * math::kRadiansPerDegree;
  d.radius = 0.000007525 * std::cos(2 * j - m + 53.013 * math::kRadiansPerDegree) +
             0.000006802 * std::cos(5 * v - 3 * m - 259.918 * math::kRadiansPerDegree) +
             0.000005457 * std::cos(2 * v - 2 * m - 71.188 * math::kRadiansPerDegree) +
             0.000003569 * std::cos(5 * v - m - 77.75 * math::kRadiansPerDegree);
  d.longitude = 0.00204 * std::cos(5 * v - 2 * m + 12.220 * math::kRadiansPerDegree) +
                0.00103 * std::cos(2 * v - m - 160.692 * math::kRadiansPerDegree) +
                0.00091 * std::cos(2 * j - m - 37.003 * math::kRadiansPerDegree) +
                0.00078 * std::cos(5 * v - 3 * m + 10.137 * math::kRadiansPerDegree);
  return d;
}

// Perturbations of Venus by the Earth (the Sun's mean anomaly) and Jupiter.
Perturbations venusPerturbations(double t, const MeanAnomalies& an) {
  Perturbations d;
  const double ms = an.sun, ve = an.planet[Venus], ju = an.planet[Jupiter];
  d.meanLongitude = d.meanAnomaly = 0.00077 * std::sin((237.24 + 150.27 * t) * math::kRadiansPerDegree);
  d.longitude = 0.00313 * std::cos(2 * ms - 2 * ve - 148.225 * math::kRadiansPerDegree) +
                0.00198 * std::cos(3 * ms - 3 * ve + 2.565 * math::kRadiansPerDegree) +
                0.00136 * std::cos(ms - ve - 119.107 * math::kRadiansPerDegree) +
                0.00096 * std::cos(3 * ms - 2 * ve - 135.912 * math::kRadiansPerDegree) +
                0.00082 * std::cos(ju - ve - 208.087 * math::kRadiansPerDegree);
  d.radius = 0.000022501 * std::cos(2 * ms - 2 * ve - 58.208 * math::kRadiansPerDegree) +
             0.000019045 * std::cos(3 * ms - 3 * ve + 92.577 * math::kRadiansPerDegree) +
             0.000006887 * std::cos(ju - ve - 118.090 * math::kRadiansPerDegree) +
             0.000005172 * std::cos(ms - ve - 29.110 * math::kRadiansPerDegree) +
             0.000003620 * std::cos(5 * ms - 4 * ve - 104.208 * math::kRadiansPerDegree) +
             0.000003283 * std::cos(4 * ms - 4 * ve + 63.513 * math::kRadiansPerDegree) +
             0.000003074 * std::cos(2 * ju - 2 * ve - 55.167 * math::kRadiansPerDegree);
  return d;
}

// Perturbations of Mars by the Earth, Venus and Jupiter.
Perturbations marsPerturbations(const MeanAnomalies& an) {
  Perturbations d;
  const double ms = an.sun, ve = an.planet[Venus], ma = an.planet[Mars], ju = an.planet[Jupiter];
  const double a = 3 * ju - 8 * ma + 4 * ms;
  d.meanLongitude = d.meanAnomaly = -(0.01133 * std::sin(a) + 0.00933 * std::cos(a));
  // Phases of the book's terms, in radians.
  d.longitude = 0.00705 * std::cos(ju - ma - 0.85448) + 0.00607 * std::cos(2 * ju - ma - 3.2873) +
                0.00445 * std::cos(2 * ju - 2 * ma - 3.3492) + 0.00388 * std::cos(ms - 2 * ma + 0.35771) +
                0.00238 * std::cos(ms - ma + 0.61256) + 0.00204 * std::cos(2 * ms - 3 * ma + 2.7688) +
                0.00177 * std::cos(3 * ma - ve - 1.0053) + 0.00136 * std::cos(2 * ms - 4 * ma + 2.6894) +
                0.00104 * std::cos(ju + 0.30749);
  d.radius = 0.000053227 * std::cos(ju - ma + 0.717864) + 0.000050989 * std::cos(2 * ju - 2 * ma - 1.77997) +
             0.000038278 * std::cos(2 * ju - ma - 1.71617) + 0.000015996 * std::cos(ms - ma - 0.969618) +
             0.000014764 * std::cos(2 * ms - 3 * ma + 1.19768) + 0.000008966 * std::cos(ju - 2 * ma + 0.761225) +
             0.000007914 * std::cos(3 * ju - 2 * ma - 2.43887) + 0.000007004 * std::cos(2 * ju - 3 * ma - 1.79573) +
             0.000006620 * std::cos(ms - 2 * ma + 1.97575) + 0.000004930 * std::cos(3 * ju - 3 * ma - 1.33069) +
             0.000004693 * std::cos(3 * ms - 5 * ma + 3.32665) + 0.000004571 * std::cos(2 * ms - 4 * ma + 4.27086) +
             0.000004409 * std::cos(3 * ju - ma - 2.02158);
  return d;
}

// The mean longitude and perihelion perturbations of an outer planet (degrees).
struct LongitudeAndPerihelion {
  double A = 0, B = 0;
};

// Outer planets: the arguments P, Q, S (Jupiter, Saturn, Uranus; G of Neptune below), the great
// inequality V = 5Q − 2P and W = 2P − 6Q + 3S, at T (centuries).
struct OuterArguments {
  explicit OuterArguments(double centuries) : t(centuries) {}
  const double t;
  const double nu = t / 5 + 0.1;
  const double P = (237.47555 + 3034.9061 * t) * math::kRadiansPerDegree;
  const double Q = (265.91650 + 1222.1139 * t) * math::kRadiansPerDegree;
  const double S = (243.51721 + 428.4677 * t) * math::kRadiansPerDegree;
  const double V = 5 * Q - 2 * P;
  const double W = 2 * P - 6 * Q + 3 * S;
};

// Jupiter and Saturn: the sines and cosines of their arguments, and their perturbations (the
// other elements' into d).
struct JupiterSaturn : OuterArguments {
  using OuterArguments::OuterArguments;
  LongitudeAndPerihelion jupiter(Perturbations& d) const;
  LongitudeAndPerihelion saturn(Perturbations& d) const;

  const double z = Q - P;  // ζ
  const double sQ = std::sin(Q), cQ = std::cos(Q), s2Q = std::sin(2 * Q), c2Q = std::cos(2 * Q);
  const double sV = std::sin(V), cV = std::cos(V), s2V = std::sin(2 * V), sW = std::sin(W);
  const double sz = std::sin(z), cz = std::cos(z), s2z = std::sin(2 * z), c2z = std::cos(2 * z);
  const double s3z = std::sin(3 * z), c3z = std::cos(3 * z), s4z = std::sin(4 * z), c4z = std::cos(4 * z);
  const double c5z = std::cos(5 * z);
};

LongitudeAndPerihelion JupiterSaturn::jupiter(Perturbations& d) const {
  const double A = (0.331364 - 0.010281 * nu - 0.004692 * nu * nu) * sV +
                   (0.003228 - 0.064436 * nu + 0.002075 * nu * nu) * cV -
                   (0.003083 + 0.000275 * nu - 0.000489 * nu * nu) * s2V + 0.002472 * sW + 0.013619 * sz +
                   0.018472 * s2z + 0.006717 * s3z + 0.002775 * s4z + 0.006417 * s2z * sQ +
                   (0.007275 - 0.001253 * nu) * sz * sQ + 0.002439 * s3z * sQ - (0.035681 + 0.001208 * nu) * sz * cQ -
                   0.003767 * c2z * sQ - (0.033839 + 0.001125 * nu) * cz * sQ - 0.004261 * s2z * cQ +
                   (0.001161 * nu - 0.006333) * cz * cQ + 0.002178 * cQ - 0.006675 * c2z * cQ - 0.002664 * c3z * cQ -
                   0.002572 * sz * s2Q - 0.003567 * s2z * s2Q + 0.002094 * cz * c2Q + 0.003342 * c2z * c2Q;
  d.eccentricity =
      ((3606 + 130 * nu - 43 * nu * nu) * sV + (1289 - 580 * nu) * cV - 6764 * sz * sQ - 1110 * s2z * sQ -
       224 * s3z * sQ - 204 * sQ + (1284 + 116 * nu) * cz * sQ + 188 * c2z * sQ + (1460 + 130 * nu) * sz * cQ +
       224 * s2z * cQ - 817 * cQ + 6074 * cz * cQ + 992 * c2z * cQ + 508 * c3z * cQ + 230 * c4z * cQ + 108 * c5z * cQ -
       (956 + 73 * nu) * sz * s2Q + 448 * s2z * s2Q + 137 * s3z * s2Q + (108 * nu - 997) * cz * s2Q + 480 * c2z * s2Q +
       148 * c3z * s2Q + (99 * nu - 956) * sz * c2Q + 490 * s2z * c2Q + 158 * s3z * c2Q + 179 * c2Q +
       (1024 + 75 * nu) * cz * c2Q - 437 * c2z * c2Q - 132 * c3z * c2Q) *
      1e-7;
  const double B = (0.007192 - 0.003147 * nu) * sV - 0.004344 * sQ + (nu * (0.000197 * nu - 0.000675) - 0.020428) * cV +
                   0.034036 * cz * sQ + (0.007269 + 0.000672 * nu) * sz * sQ + 0.005614 * c2z * sQ +
                   0.002964 * c3z * sQ + 0.037761 * sz * cQ + 0.006158 * s2z * cQ - 0.006603 * cz * cQ -
                   0.005356 * sz * s2Q + 0.002722 * s2z * s2Q + 0.004483 * cz * s2Q - 0.002642 * c2z * s2Q +
                   0.004403 * sz * c2Q - 0.002536 * s2z * c2Q + 0.005547 * cz * c2Q - 0.002689 * c2z * c2Q;
  d.semiMajorAxis = (205 * cz - 263 * cV + 693 * c2z + 312 * c3z + 147 * c4z + 299 * sz * sQ + 181 * c2z * sQ +
                     204 * s2z * cQ + 111 * s3z * cQ - 337 * cz * cQ - 111 * c2z * cQ) *
                    1e-6;
  return {A, B};
}

LongitudeAndPerihelion JupiterSaturn::saturn(Perturbations& d) const {
  const double psi = S - Q;  // ψ
  const double s3Q = std::sin(3 * Q), c3Q = std::cos(3 * Q), s4Q = std::sin(4 * Q), c4Q = std::cos(4 * Q);
  const double c2V = std::cos(2 * V), s5z = std::sin(5 * z);
  const double s2psi = std::sin(2 * psi), c2psi = std::cos(2 * psi), s3psi = std::sin(3 * psi),
               c3psi = std::cos(3 * psi);
  const double A = 0.007581 * s2V - 0.007986 * sW - 0.148811 * sz - 0.040786 * s2z -
                   (0.814181 - 0.018150 * nu + 0.016714 * nu * nu) * sV -
                   (0.010497 - 0.160906 * nu + 0.004100 * nu * nu) * cV - 0.015208 * s3z - 0.006339 * s4z -
                   0.006244 * sQ - 0.016500 * s2z * sQ + (0.008931 + 0.002728 * nu) * sz * sQ - 0.005775 * s3z * sQ +
                   (0.081344 + 0.003206 * nu) * cz * sQ + 0.015019 * c2z * sQ + (0.085581 + 0.002494 * nu) * sz * cQ +
                   0.014394 * c2z * cQ + (0.025328 - 0.003117 * nu) * cz * cQ + 0.006319 * c3z * cQ +
                   0.006369 * sz * s2Q + 0.009156 * s2z * s2Q + 0.007525 * s3psi * s2Q - 0.005236 * cz * c2Q -
                   0.007736 * c2z * c2Q - 0.007528 * c3psi * c2Q;
  d.eccentricity =
      ((-7927 + 2548 * nu + 91 * nu * nu) * sV + (13381 + 1226 * nu - 253 * nu * nu) * cV + (248 - 121 * nu) * s2V -
       (305 + 91 * nu) * c2V + 412 * s2z + 12415 * sQ + (390 - 617 * nu) * sz * sQ + (165 - 204 * nu) * s2z * sQ +
       26599 * cz * sQ - 4687 * c2z * sQ - 1870 * c3z * sQ - 821 * c4z * sQ - 377 * c5z * sQ + 497 * c2psi * sQ +
       (163 - 611 * nu) * cQ - 12696 * sz * cQ - 4200 * s2z * cQ - 1503 * s3z * cQ - 619 * s4z * cQ - 268 * s5z * cQ -
       (282 + 1306 * nu) * cz * cQ + (-86 + 230 * nu) * c2z * cQ + 461 * s2psi * cQ - 350 * s2Q +
       (2211 - 286 * nu) * sz * s2Q - 2208 * s2z * s2Q - 568 * s3z * s2Q - 346 * s4z * s2Q -
       (2780 + 222 * nu) * cz * s2Q + (2022 + 263 * nu) * c2z * s2Q + 248 * c3z * s2Q + 242 * s3psi * s2Q +
       467 * c3psi * s2Q - 490 * c2Q - (2842 + 279 * nu) * sz * c2Q + (128 + 226 * nu) * s2z * c2Q + 224 * s3z * c2Q +
       (-1594 + 282 * nu) * cz * c2Q + (2162 - 207 * nu) * c2z * c2Q + 561 * c3z * c2Q + 343 * c4z * c2Q +
       469 * s3psi * c2Q - 242 * c3psi * c2Q - 205 * sz * s3Q + 262 * s3z * s3Q + 208 * cz * c3Q - 271 * c3z * c3Q -
       382 * c3z * s4Q - 376 * s3z * c4Q) *
      1e-7;
  const double B = (0.077108 + 0.007186 * nu - 0.001533 * nu * nu) * sV - 0.007075 * sz +
                   (0.045803 - 0.014766 * nu - 0.000536 * nu * nu) * cV - 0.072586 * cQ - 0.075825 * sz * sQ -
                   0.024839 * s2z * sQ - 0.008631 * s3z * sQ - 0.150383 * cz * cQ + 0.026897 * c2z * cQ +
                   0.010053 * c3z * cQ - (0.013597 + 0.001719 * nu) * sz * s2Q + 0.011981 * s2z * c2Q -
                   (0.007742 - 0.001517 * nu) * cz * s2Q + (0.013586 - 0.001375 * nu) * c2z * s2Q -
                   (0.013667 - 0.001239 * nu) * sz * c2Q + (0.014861 + 0.001136 * nu) * cz * c2Q -
                   (0.013064 + 0.001628 * nu) * c2z * c2Q;
  d.semiMajorAxis =
      (572 * sV - 1590 * s2z * cQ + 2933 * cV - 647 * s3z * cQ + 33629 * cz - 344 * s4z * cQ - 3081 * c2z +
       2885 * cz * cQ - 1423 * c3z + (2172 + 102 * nu) * c2z * cQ - 671 * c4z + 296 * c3z * cQ - 320 * c5z -
       267 * s2z * s2Q + 1098 * sQ - 778 * cz * s2Q - 2812 * sz * sQ + 495 * c2z * s2Q + 688 * s2z * sQ +
       250 * c3z * s2Q - 393 * s3z * sQ - 856 * sz * c2Q - 228 * s4z * sQ + 441 * s2z * c2Q + 2138 * cz * sQ +
       296 * c2z * c2Q - 999 * c2z * sQ + 211 * c3z * c2Q - 642 * c3z * sQ - 427 * sz * s3Q - 325 * c4z * sQ +
       398 * s3z * s3Q - 890 * cQ + 344 * cz * c3Q + 2206 * sz * cQ - 427 * c3z * c3Q) *
      1e-6;
  d.latitude = 0.000747 * cz * sQ + 0.001069 * cz * cQ + 0.002108 * s2z * s2Q + 0.001261 * c2z * s2Q +
               0.001236 * s2z * c2Q - 0.002075 * c2z * c2Q;
  return {A, B};
}

// Uranus and Neptune: the arguments G and H = 2G − S, and their perturbations (the other
// elements' into d).
struct UranusNeptune : OuterArguments {
  using OuterArguments::OuterArguments;
  LongitudeAndPerihelion uranus(Perturbations& d) const;
  LongitudeAndPerihelion neptune(Perturbations& d) const;

  const double G = (83.76922 + 218.4901 * t) * math::kRadiansPerDegree;
  const double H = 2 * G - S;
  const double sH = std::sin(H), cH = std::cos(H), s2H = std::sin(2 * H), c2H = std::cos(2 * H);
};

LongitudeAndPerihelion UranusNeptune::uranus(Perturbations& d) const {
  const double zeta = S - P, eta = S - Q, theta = G - S;
  const double A = (0.864319 - 0.001583 * nu) * sH + (0.082222 - 0.006833 * nu) * cH + 0.036017 * s2H - 0.003019 * c2H +
                   0.008122 * std::sin(W);
  const double B = 0.120303 * sH + 0.006197 * s2H + (0.019472 - 0.000947 * nu) * cH;
  d.eccentricity = ((163 * nu - 3349) * sH + 20981 * cH + 1311 * c2H) * 1e-7;
  d.semiMajorAxis = -0.003825 * cH;
  d.longitude = (0.010122 - 0.000988 * nu) * std::sin(S + eta) +
                (-0.038581 + 0.002031 * nu - 0.001910 * nu * nu) * std::cos(S + eta) +
                (0.034964 - 0.001038 * nu + 0.000868 * nu * nu) * std::cos(2 * S + eta) +
                0.005594 * std::sin(S + 3 * theta) - 0.014808 * std::sin(zeta) - 0.005794 * std::sin(eta) +
                0.002347 * std::cos(eta) + 0.009872 * std::sin(theta) + 0.008803 * std::sin(2 * theta) -
                0.004308 * std::sin(3 * theta);
  d.latitude = (0.000458 * std::sin(eta) - 0.000642 * std::cos(eta) - 0.000517 * std::cos(4 * theta)) * std::sin(S) -
               (0.000347 * std::sin(eta) + 0.000853 * std::cos(eta) + 0.000517 * std::sin(4 * eta)) * std::cos(S) +
               0.000403 * (std::cos(2 * theta) * std::sin(2 * S) + std::sin(2 * theta) * std::cos(2 * S));
  d.radius = (-25948 + 4985 * std::cos(zeta) - 1230 * std::cos(S) + 3354 * std::cos(eta) + 904 * std::cos(2 * theta) +
              894 * (std::cos(theta) - std::cos(3 * theta)) +
              (5795 * std::cos(S) - 1165 * std::sin(S) + 1388 * std::cos(2 * S)) * std::sin(eta) +
              (1351 * std::cos(S) + 5702 * std::sin(S) + 1388 * std::sin(2 * S)) * std::cos(eta)) *
             1e-6;
  return {A, B};
}

LongitudeAndPerihelion UranusNeptune::neptune(Perturbations& d) const {
  const double zeta = G - P, eta = G - Q, theta = G - S;
  const double A = (0.001089 * nu - 0.589833) * sH + (0.004658 * nu - 0.056094) * cH - 0.024286 * s2H;
  const double B = 0.024039 * sH - 0.025303 * cH + 0.006206 * s2H - 0.005992 * c2H;
  d.eccentricity = (4389 * sH + 1129 * s2H + 4262 * cH + 1089 * c2H) * 1e-7;
  d.semiMajorAxis = (8189 * cH - 817 * sH + 781 * c2H) * 1e-6;
  d.longitude = -0.009556 * std::sin(zeta) - 0.005178 * std::sin(eta) + 0.002572 * std::sin(2 * theta) -
                0.002972 * std::cos(2 * theta) * std::sin(G) - 0.002833 * std::sin(2 * theta) * std::cos(G);
  d.latitude = 0.000336 * std::cos(2 * theta) * std::sin(G) + 0.000364 * std::sin(2 * theta) * std::cos(G);
  d.radius =
      (-40596 + 4992 * std::cos(zeta) + 2744 * std::cos(eta) + 2044 * std::cos(theta) + 1051 * std::cos(2 * theta)) *
      1e-6;
  return {A, B};
}

Perturbations perturbations(Planet p, double t, const MeanAnomalies& an, double eccentricity) {
  switch (p) {
    case Mercury:
      return mercuryPerturbations(t);
    case Venus:
      return venusPerturbations(t, an);
    case Mars:
      return marsPerturbations(an);
    default:
      break;
  }
  Perturbations d;
  LongitudeAndPerihelion ab;
  if (p == Jupiter || p == Saturn) {
    const JupiterSaturn planet(t);
    ab = p == Jupiter ? planet.jupiter(d) : planet.saturn(d);
  } else {
    const UranusNeptune planet(t);
    ab = p == Uranus ? planet.uranus(d) : planet.neptune(d);
  }
  // The perihelion perturbation B moves the mean anomaly by −B/e (degrees).
  d.meanLongitude = ab.A;
  d.meanAnomaly = ab.A - ab.B / eccentricity;
  return d;
}

// Heliocentric ecliptic place from elements (degrees, AU).
struct Heliocentric {
  double l, b, r;  // degrees, degrees, AU
};

Heliocentric orbit(double L, double M, double e, double i, double node, double a) {
  const double m = PlanetsPositions::mod2pi(M * math::kRadiansPerDegree);
  double E = m;
  for (int k = 0; k < 10; ++k) E = m + e * std::sin(E);
  double nu = 2 * std::atan(std::sqrt((1 + e) / (1 - e)) * std::tan(E / 2));
  if (nu < 0) nu += 2 * math::kPi;
  Heliocentric h;
  h.r = a * (1 - e * std::cos(E));
  const double u = PlanetsPositions::mod2pi(nu + (L - M - node) * math::kRadiansPerDegree);
  double l = std::atan(std::cos(i * math::kRadiansPerDegree) * std::tan(u));
  if (std::cos(u) < 0) l += math::kPi;
  h.l = l * math::kDegreesPerRadian + node;
  h.b = std::asin(std::sin(i * math::kRadiansPerDegree) * std::sin(u)) * math::kDegreesPerRadian;
  return h;
}

// Magnitude from m0 = 5·log10(r·Δ) and the phase angle (degrees); Saturn's with its rings, from
// the date (jd) and its geocentric ecliptic longitude (lambda, degrees) and latitude (bet, radians).
double magnitude(Planet p, double m0, double phase, double jd, double lambda, double bet) {
  double mag = 0;
  switch (p) {
    case Mercury:
      mag = ceilTo(m0 - 0.36 + 0.027 * phase + 2.2e-13 * std::pow(phase, 6), 0.1);
      break;
    case Venus:
      mag = ceilTo(m0 - 4.34 + 0.013 * phase + 4.2e-7 * phase * phase * phase, 0.1);
      break;
    case Mars:
      mag = ceilTo(m0 - 1.51 + 0.016 * phase, 0.1);
      break;
    case Jupiter:
      mag = ceilTo(m0 - 9.25 + 0.014 * phase, 0.1);
      break;
    case Saturn: {
      const double n = 169.51 + 0.0000382 * (jd - 2451545.0);
      const double ring = std::asin(std::sin(bet) * std::cos(28.06 * math::kRadiansPerDegree) -
                                    std::cos(bet) * std::sin(28.06 * math::kRadiansPerDegree) *
                                        std::sin((lambda - n) * math::kRadiansPerDegree));
      const double body = floorTo(m0 - 9.0 + 0.044 * phase, 0.01);
      const double rings = floorTo(-2.6 * std::sin(std::fabs(ring)) + 1.2 * std::sin(ring) * std::sin(ring), 0.01);
      mag = ceilTo(body + rings, 0.1);
      break;
    }
    case Uranus:
      mag = ceilTo(m0 - 7.15 + 0.001 * phase, 0.01);
      break;
    case Neptune:
      mag = ceilTo(m0 - 6.90 + 0.001 * phase, 0.01);
      break;
    case Pluto:
      mag = floorTo(m0 - 0.14, 0.01);
      break;
  }
  return mag;
}

// The apparent geocentric place of a heliocentric one: ecliptic, equatorial (obliquity eps in
// radians), distance and magnitude.
PlanetPlace apparentPlace(const Heliocentric& h, Planet p, const SunPlace& sun, double eps, double jd) {
  PlanetPlace place;
  const double lr = (h.l - sun.longitude) * math::kRadiansPerDegree, br = h.b * math::kRadiansPerDegree;
  const double x = h.r * std::cos(br) * std::sin(lr);
  const double y = h.r * std::cos(br) * std::cos(lr) + sun.radius;
  double lambda = sun.longitude + std::atan(x / y) * math::kDegreesPerRadian;
  if (y < 0) lambda += 180;
  lambda = reduce360(lambda);
  const double z = h.r * std::sin(br);
  const double delta = std::sqrt(x * x + y * y + z * z);
  const double beta = std::asin(z / delta) * math::kDegreesPerRadian;

  const double lam = lambda * math::kRadiansPerDegree, bet = beta * math::kRadiansPerDegree;
  double alpha = std::atan((std::cos(eps) * std::sin(lam) - std::tan(bet) * std::sin(eps)) / std::cos(lam)) *
                 math::kDegreesPerRadian;
  if (alpha < 0) alpha += 360;
  if (std::cos(lam) < 0) alpha += 180;
  alpha = reduce360(alpha);
  const double dec = std::asin(std::sin(bet) * std::cos(eps) + std::cos(bet) * std::sin(eps) * std::sin(lam)) *
                     math::kDegreesPerRadian;
  const double cosPhase = (h.r * h.r + delta * delta - sun.radius * sun.radius) / (2 * h.r * delta);
  const double phase = std::acos(std::fmax(-1.0, std::fmin(1.0, cosPhase))) * math::kDegreesPerRadian;
  const double m0 = 5 * std::log10(h.r * delta);

  place.rightAscension = alpha;
  place.declination = dec;
  place.magnitude = magnitude(p, m0, phase, jd, lambda, bet);
  place.distance = delta;
  place.heliocentricDistance = h.r;
  place.eclipticLongitude = lambda;
  place.eclipticLatitude = beta;
  return place;
}

// The heliocentric place of Mercury … Neptune: the mean elements of the date with their
// perturbations.
Heliocentric perturbedOrbit(Planet p, double t, const MeanAnomalies& an) {
  const ElementRow& row = kElements[p];
  const double e0 = poly(row.e, t);
  const Perturbations d = perturbations(p, t, an, e0);
  Heliocentric h = orbit(poly(row.L, t) + d.meanLongitude, poly(row.M, t) + d.meanAnomaly, e0 + d.eccentricity,
                         poly(row.i, t), poly(row.node, t), row.a + d.semiMajorAxis);
  h.r += d.radius;
  h.l += d.longitude;
  h.b += d.latitude;
  return h;
}

// Pluto: Keplerian elements at J2000.0 with rates per century, no perturbations.
Heliocentric plutoOrbit(double t2000) {
  const double a = 39.48168677 - 0.00076912 * t2000;
  const double e = 0.24880766 + 0.00006465 * t2000;
  const double i = 17.14175 + 11.07 / 3600 * t2000;
  const double L = 238.92881 + 522747.90 / 3600 * t2000;
  const double peri = 224.06676 - 132.25 / 3600 * t2000;
  const double node = 110.30347 - 37.33 / 3600 * t2000;
  return orbit(L, L - peri, e, i, node, a);
}

}  // namespace

double PlanetsPositions::tronque(double x) { return std::trunc(x); }

double PlanetsPositions::mod2pi(double x) {
  double r = std::fmod(x, 2 * math::kPi);
  return r < 0 ? r + 2 * math::kPi : r;
}

double PlanetsPositions::julianDay(int day, int month, int year, int hour, int minute, int second) {
  double y = year, m = month;
  if (month <= 2) {
    y -= 1;
    m += 12;
  }
  double b = 0;
  if (static_cast<long>(year) * 10000 + month * 100 + day >= 15821015) {
    double a = tronque(y / 100);
    b = 2 - a + tronque(a / 4);
  }
  double c = y < 0 ? tronque(365.25 * y - 0.75) : tronque(365.25 * y);
  double dd = day + (hour + minute / 60.0 + second / 3600.0) / 24.0;
  return c + tronque(30.6001 * (m + 1)) + dd + 1720994.5 + b;
}

std::vector<PlanetPlace> PlanetsPositions::places(int day, int month, int year, int hour, int minute, int second) {
  double jd = julianDay(day, month, year, hour, minute, second);
  if (year >= 2021) {
    const double t = (year - 2000) / 100.0;
    jd += (102 + 102 * t + 25.3 * t * t + 0.56 * (year - 2100)) / 86400.0;
  }
  const double t = (jd - 2415020.0) / 36525.0;
  const double t2000 = (jd - 2451545.0) / 36525.0;
  const SunPlace sun = sunPlace(t);
  const double eps = sun.obliquity * math::kRadiansPerDegree;

  MeanAnomalies an;
  an.sun = sun.meanAnomaly * math::kRadiansPerDegree;
  for (int p = 0; p < 7; ++p) an.planet[p] = poly(kElements[p].M, t) * math::kRadiansPerDegree;

  std::vector<PlanetPlace> out;
  for (int pi = 0; pi < 7; ++pi) {
    const Planet p = static_cast<Planet>(pi);
    out.push_back(apparentPlace(perturbedOrbit(p, t, an), p, sun, eps, jd));
  }
  out.push_back(apparentPlace(plutoOrbit(t2000), Pluto, sun, eps, jd));
  return out;
}

std::string PlanetsPositions::formatRecord(const char* name, const PlanetPlace& p) {
  const double ra = p.rightAscension / 15.0;
  const double raHours = std::floor(ra);
  const double raMinutes = std::floor(60 * (ra - raHours));
  const double absDec = std::fabs(p.declination);
  // Keeps the sign of a declination between −1° and 0° as minus zero.
  const double decDegrees = std::copysign(std::floor(absDec), p.declination);
  const double decMinutes = std::floor(60 * (absDec - std::floor(absDec)));
  const double lightYears = std::floor(p.distance * 100000 + 0.5) / 100000 / 63241.07714073;
  return platform::format("%s\t%.0f\t%.0f\t%.0f\t%.0f\t%.2f\t%.0f", name, raHours, raMinutes, decDegrees, decMinutes,
                          p.magnitude, lightYears);
}

std::vector<std::string> PlanetsPositions::computeWithDay(int day, int month, int year, int hour, int minute,
                                                          int second) {
  static const char* const kNames[8] = {"MERCURY", "VENUS", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUNE", "PLUTO"};
  auto list = places(day, month, year, hour, minute, second);
  std::vector<std::string> records;
  records.reserve(list.size());
  for (size_t k = 0; k < list.size(); ++k) records.push_back(formatRecord(kNames[k], list[k]));
  return records;
}

}  // namespace astro
