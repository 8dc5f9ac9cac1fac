// Day sky from the cube map, darkened to a deep blue night with a lighter band at the horizon,
// warmed near the horizon by the sunset tint. Luminosity far above 1 (design) gives a white sky,
// a negative one (night design) a black sky. Near the horizon it turns to the horizon colour the
// terrain's air fades into (by the air's strength), so that far ridges meet a sky of their colour.
precision highp float;
in vec3 vDirection;
uniform samplerCube Texture;
uniform float Luminosity;
uniform float SunsetIntensity;
uniform vec3 SunsetColor;
uniform vec3 AirHorizon;
uniform float AirStrength;
out vec4 fragColor;

void main() {
  vec3 d = normalize(vDirection);
  float up = max(d.y, 0.0);
  vec3 day = texture(Texture, d).rgb * (0.3 + 0.75 * Luminosity);
  vec3 night = mix(vec3(0.10, 0.12, 0.25), vec3(0.012, 0.018, 0.06), sqrt(up));
  float dayK = smoothstep(0.0, 1.0, clamp((Luminosity - 0.2) / 0.75, 0.0, 1.0));
  vec3 c = mix(night, day, dayK);
  float band = exp(-abs(d.y) * 7.0);
  float glow = clamp(SunsetIntensity, 0.0, 1.0) * band * mix(1.0, 0.3, dayK);
  c = mix(c, c * SunsetColor + SunsetColor * 0.12, glow * 0.8);
  c = mix(c, AirHorizon, band * AirStrength);
  // Design: a sky far brighter than day becomes plain white.
  c = mix(c, vec3(1.0), clamp(Luminosity - 1.0, 0.0, 1.0));
  c *= clamp(Luminosity * 5.0, 0.0, 1.0);
  fragColor = vec4(min(c, vec3(1.0)), 1.0);
}
