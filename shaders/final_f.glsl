// Final picture: scene colour, aerial perspective by distance (the distance is the scene's
// alpha), edges in the edge colour, optional depth blur, vignette.
// The edges are found here from the scene's distance and brightness (no separate edge pass).
precision highp float;
in vec2 vTex;
uniform sampler2D textureSceneColor;
uniform sampler2D textureShadow;
#ifdef CAN_USE_AR
uniform sampler2D textureAR;
#endif
uniform float ARMode;
uniform float arPlaneDetection;
uniform float arWithPlaneMode;
uniform vec2 sizePixel;
uniform float blurValue;
uniform float edgeColor;
uniform float edgeIntensity;
uniform float vignetteIntensity;
uniform float fogIntensity;
uniform float Luminosity;
uniform float SunsetIntensity;
uniform vec3 SunsetColor;
uniform float Altitude;
uniform float FogAltitude;
uniform float DepthMetres;  // metres of a stored distance of 1
uniform float HazeMetres;   // the view distance: the haze's and the blur's scale
uniform float TerrainAir;   // 0 … 1: the share of the air the terrain carries already
uniform vec3 AirHorizon;    // the colour it fades into
out vec4 fragColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float dist(vec4 s) { return s.a * s.a; }

// Edges: breaks in the distance kept in the scene's alpha (ridges in front of farther slopes, the
// skyline) found by its second difference, so that smooth slopes stay clean; a weaker term for
// breaks in brightness.
// The four neighbours are whole texels away: read without filtering.
float edgeAt(vec4 c, ivec2 at) {
  ivec2 last = textureSize(textureSceneColor, 0) - 1;
  vec4 l = texelFetch(textureSceneColor, clamp(at - ivec2(1, 0), ivec2(0), last), 0);
  vec4 r = texelFetch(textureSceneColor, clamp(at + ivec2(1, 0), ivec2(0), last), 0);
  vec4 d = texelFetch(textureSceneColor, clamp(at - ivec2(0, 1), ivec2(0), last), 0);
  vec4 u = texelFetch(textureSceneColor, clamp(at + ivec2(0, 1), ivec2(0), last), 0);
  float dc = dist(c);
  float near = max(min(dc, min(min(dist(l), dist(r)), min(dist(d), dist(u)))), 0.0004);
  float bend = max(abs(dist(l) + dist(r) - 2.0 * dc), abs(dist(u) + dist(d) - 2.0 * dc)) / near;
  float light = max(abs(luma(l.rgb) + luma(r.rgb) - 2.0 * luma(c.rgb)),
                    abs(luma(u.rgb) + luma(d.rgb) - 2.0 * luma(c.rgb)));
  // The distance is stored in 8 bits of its square root: near the eye one step is a large
  // relative change, so the threshold rises there.
  float quantum = 6.0 / 255.0 / max(c.a, 0.02);
  float edge = smoothstep(0.15 + quantum, 0.5 + quantum, bend) * 0.85 + smoothstep(0.15, 0.5, light) * 0.15;
  return clamp(edge * edgeIntensity * 0.5, 0.0, 1.0);
}

void main() {
  // The scene has the frame's size: this fragment's texel, unfiltered.
  ivec2 at = ivec2(vTex * vec2(textureSize(textureSceneColor, 0)));
  vec4 scene = texelFetch(textureSceneColor, at, 0);
  float depth = scene.a * scene.a;
  // The distance in view distances (beyond 1 in the far field).
  float far = depth * DepthMetres / max(HazeMetres, 1.0);
  vec3 c = scene.rgb;
#if defined(FIELD_BLUR) || defined(ATMOSPHERE_AND_FIELD_BLUR)
  // Depth blur of the far terrain; the sky and nearer samples stay out so outlines keep sharp.
  float blurDepth = min(far, 1.0);
  float r = blurValue * blurDepth * blurDepth;
  // Below half a pixel the blur would only soften the near terrain: it is left sharp.
  // A software renderer runs both sides of a branch that differs between neighbouring pixels,
  // but leaves a loop as soon as none of them goes on: the taps are a loop whose count is 0 where
  // no blur is due, so that the sky and the near terrain cost one masked tap instead of eight.
  const int kTaps = 8;
  int taps = (r >= 0.5 && depth < 0.995) ? kTaps : 0;
  vec3 sum = c;
  float n = 1.0;
  // The eight directions 45° apart.
  const vec2 around[8] = vec2[8](vec2(1.0, 0.0), vec2(0.707107, 0.707107), vec2(0.0, 1.0),
                                 vec2(-0.707107, 0.707107), vec2(-1.0, 0.0), vec2(-0.707107, -0.707107),
                                 vec2(0.0, -1.0), vec2(0.707107, -0.707107));
  for (int i = 0; i < taps; ++i) {
    vec4 s = texture(textureSceneColor, vTex + around[i] * sizePixel * r);
    if (s.a * s.a < 0.995 && s.a * s.a > depth - 0.02) {
      sum += s.rgb;
      n += 1.0;
    }
  }
  c = sum / n;
#endif
  bool sky = depth > 0.995;
  // The design modes have no sunset at all; their haze is white.
  float designK = clamp(1.0 - SunsetIntensity / 0.1, 0.0, 1.0);
  if (!sky) {
#if defined(ATMOSPHERE) || defined(ATMOSPHERE_AND_FIELD_BLUR)
    float k = 3.2;
#else
    float k = 2.4;
#endif
    float haze = (1.0 - exp(-far * k)) * clamp(fogIntensity, 0.0, 1.0);
    // Thinner air above: less haze seen from high up.
    haze *= clamp(1.15 - Altitude / 12000.0, 0.5, 1.15);
    vec3 hazeColor = vec3(0.72, 0.80, 0.93) * (0.2 + 0.85 * clamp(Luminosity, 0.0, 1.0));
    hazeColor = mix(hazeColor, hazeColor * SunsetColor, clamp(SunsetIntensity - 0.1, 0.0, 1.0) * 0.5);
    // In real mode the terrain's own air takes the place of this haze, in the same colour.
    haze *= 1.0 - TerrainAir * (1.0 - designK);
    if (TerrainAir > 0.0) hazeColor = AirHorizon;
    hazeColor = mix(hazeColor, vec3(1.0), designK);
    c = mix(c, hazeColor, clamp(haze, 0.0, 0.9));
  }
  float edge = edgeIntensity > 0.0 ? edgeAt(scene, at) : 0.0;
  c = mix(c, vec3(edgeColor), edge);
#ifdef CAN_USE_AR
  if (ARMode > 0.5 && sky) c = texture(textureAR, vTex).rgb;
#endif
  vec2 v = vTex - 0.5;
  c *= clamp(1.0 - vignetteIntensity * dot(v, v) * 2.5, 0.0, 1.0);
  fragColor = vec4(c, 1.0);
}
