// Terrain colour. Real mode: the colour texture lit by the sun (diffuse with a bluish sky
// light in the shade, warmed at sunset). Design modes: a plain relief model in the design
// colour, shaded by the design light. The scene's alpha keeps the distance for the edge and
// fog passes. In real mode the air lies over the ground: its colour fades with distance into the
// sky's horizon colour by the transmittance the vertex shader found. The relief's shadows take the
// sun's light (not the sky's) where the ground towards the sun hides it. The season's snow lies over
// the colour tiles above the snow line.
// With PLAIN_SUNLIT (the renderer's choice for real mode by day over vertex normals, where the
// design colour, the torch, the valley fog, the light's attenuation and the facet normals all add
// nothing) those parts are left out: a software renderer runs every branch, taken or not.
precision highp float;
in vec2 vTex;
in vec2 vNormal;
in vec3 vWorld;
in float vHeight;
in float vDistance;
in vec3 vAir;
in float vSunlit;  // the share of the sun the ground sees over the relief towards it
uniform vec3 AirHorizon;
uniform float SnowLine;  // metres: the seasonal snow lies above it
uniform sampler2D Texture;
uniform int TextureIndex;
uniform float DisplayMode;
uniform vec3 DesignColor;
uniform vec3 LightPosition;
uniform vec3 EyeVector;
uniform float LightSpecular;
uniform float Luminosity;
uniform float SunsetIntensity;
uniform vec3 SunsetColor;
uniform float AttenuationLight;
uniform float FogAltitude;
uniform vec2 MaxMinY;
uniform float edgeEnabled;
uniform vec3 LightPositionTouch;
uniform vec3 LightColorTouch;
uniform float LightIntensityTouch;
uniform vec2 zFarNear;
uniform float FocusFactor;
#ifdef USE_GRAIN
uniform sampler2D NoiseTexture;
uniform float noiseTextureRatioSize;
#endif
#ifdef USE_SHADOWS
in vec3 vShadow;
uniform sampler2D textureShadow;  // the caster's depth from the sun in red and green, alpha 1 where it is
uniform float shadowAmount;       // 0 when no shadow map was drawn
#endif
out vec4 fragColor;

vec3 surfaceNormal() {
#ifndef PLAIN_SUNLIT
  vec3 facet = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  // The screen derivatives' cross product may point into the ground: the terrain faces up.
  if (facet.y < 0.0) facet = -facet;
  if (vNormal.x < -0.99 && vNormal.y < -0.99) return facet;
#endif
  vec3 n = vec3(vNormal.x, sqrt(max(1.0 - dot(vNormal, vNormal), 0.0)), vNormal.y);
  return normalize(n);
}

// Seasonal snow over the tile's colour at a point of normal n (z towards the south). The line lies
// lower on shaded north faces and higher on sunny south ones; bright patches of the tile (scree,
// old snow) take the snow first, and dark forest keeps some of its colour through it; the cover
// thickens over 300 m, thins on slopes from 50° and leaves rock steeper than 60° bare. A trace of
// the tile's light and dark stays in the snow.
vec3 withSnow(vec3 tex, vec3 n) {
  float brightness = dot(tex, vec3(0.299, 0.587, 0.114));
  float line = SnowLine + 500.0 * n.z - 300.0 * (brightness - 0.35);
  // Linear ramps (cheaper than smoothstep on a software renderer, and as soft over 300 m).
  float cover = clamp((vHeight - line) / 300.0 + 0.5, 0.0, 1.0) * clamp((n.y - 0.5) / 0.14, 0.0, 1.0) *
                (0.6 + 0.4 * clamp((brightness - 0.1) / 0.2, 0.0, 1.0));
  vec3 snow = vec3(0.93, 0.95, 0.98) * (0.92 + 0.16 * brightness);
  return mix(tex, snow, cover);
}

void main() {
  vec3 n = surfaceNormal();
  // Real mode: the sun is so far that its light comes from one direction everywhere. Design modes:
  // a light standing a few kilometres away, which models the relief from point to point.
  vec3 toLight = normalize(LightPosition);
#ifndef PLAIN_SUNLIT
  if (DisplayMode > 0.0)
    toLight = normalize(mix(toLight, normalize(LightPosition - vWorld), clamp(DisplayMode, 0.0, 1.0)));
#endif
  float diffuse = max(dot(n, toLight), 0.0);
  vec3 tex = texture(Texture, vTex).rgb;
  // Nothing lies on ground more than 800 m below the line (the lowest the slope, the tile and
  // the thickening bring it to). A software renderer runs a branch taken by any pixel of a block
  // for all of them but leaves a loop none of them enters: the snow is a loop of 0 or 1 turns.
  int snowTurns = vHeight > SnowLine - 800.0 ? 1 : 0;
  for (int i = 0; i < snowTurns; ++i) tex = withSnow(tex, n);
#ifdef USE_GRAIN
  float grain = texture(NoiseTexture, vTex * noiseTextureRatioSize).a;
  tex *= 0.97 + 0.06 * grain;
#endif

  float lum = clamp(Luminosity, 0.0, 1.0);
#ifdef USE_LIGHT
  vec3 sunColour = mix(vec3(1.0, 0.97, 0.92), vec3(1.0, 0.97, 0.92) * SunsetColor, clamp(SunsetIntensity, 0.0, 1.0));
  vec3 skyLight = vec3(0.50, 0.57, 0.74) * (0.06 + 0.62 * lum);
  // The sun below the horizon lights nothing directly.
  float sunUp = smoothstep(-0.02, 0.05, toLight.y);
  sunUp *= vSunlit;
  vec3 light = skyLight + sunColour * diffuse * sunUp * (0.25 + 1.1 * lum);
  vec3 viewDir = normalize(-EyeVector);
  // The 24th power by squaring (cheaper than pow's exp and log on a software renderer).
  float s1 = max(dot(reflect(-toLight, n), viewDir), 0.0);
  float s3 = s1 * s1 * s1;
  float s6 = s3 * s3;
  float s12 = s6 * s6;
  float spec = s12 * s12 * 0.08 * LightSpecular * sunUp;
  vec3 real = tex * light + vec3(spec) * lum;
#else
  vec3 real = tex * (0.35 + 0.75 * lum);
#endif
#ifdef PLAIN_SUNLIT
  vec3 c = real * vAir + AirHorizon * (1.0 - vAir);
#else
  real /= 1.0 + AttenuationLight * vDistance;
  real = real * vAir + AirHorizon * (1.0 - vAir);

  float h = clamp((vHeight - MaxMinY.y) / max(MaxMinY.x - MaxMinY.y, 1.0), 0.0, 1.0);
  vec3 design = DesignColor * (0.9 + 0.1 * h) * (0.62 + 0.42 * diffuse);

  vec3 c = mix(real, design, clamp(DisplayMode, 0.0, 1.0));

  // Torch: a light standing high above the focus point, weakening with the square of the distance
  // (LightIntensityTouch is the quadratic attenuation), seen when the sun is gone.
  // Nothing of it by day or in the design modes: skipped there.
  float torchWeight = (1.0 - smoothstep(0.1, 0.3, lum)) * 0.06 * (1.0 - clamp(DisplayMode, 0.0, 1.0));
  if (torchWeight > 0.0) {
    vec3 d = vec3(vWorld.x, vHeight, vWorld.z) - LightPositionTouch;
    float torch = 1.0 / (1.0 + LightIntensityTouch * dot(d, d));
    float torchDiffuse = 0.35 + 0.65 * max(dot(n, normalize(-d)), 0.0);
    c += tex * LightColorTouch * torch * torchDiffuse * torchWeight;
  }

  // Fog lying in the valleys up to the fog level.
  if (FogAltitude > MaxMinY.y + 1.0) {
    float f = clamp((FogAltitude - vHeight) / 120.0, 0.0, 1.0);
    c = mix(c, vec3(0.86, 0.88, 0.92) * (0.3 + 0.8 * lum), f * 0.92);
  }
#endif
#ifdef USE_SHADOWS
  // In shadow where the caster lies between the point and the sun.
  if (shadowAmount > 0.0 && all(greaterThan(vShadow.xy, vec2(0.0))) && all(lessThan(vShadow.xy, vec2(1.0)))) {
    vec4 caster = texture(textureShadow, vShadow.xy);
    float casterDepth = caster.r + caster.g / 255.0;
    if (caster.a > 0.5 && casterDepth < vShadow.z - 0.002) c *= 1.0 - shadowAmount;
  }
#endif
  // Distance as a fraction of the far plane, square-rooted for precision near the eye.
  float depth = sqrt(clamp(vDistance / max(zFarNear.x, 1.0), 0.0, 0.992));
  fragColor = vec4(c, depth);
}
