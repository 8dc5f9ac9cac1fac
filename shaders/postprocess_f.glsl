// Edges: breaks in the distance kept in the scene's alpha (ridges in front of farther slopes,
// the skyline) found by its second difference, so that smooth slopes stay clean; a weaker
// term for breaks in brightness.
precision highp float;
in vec2 vTex;
uniform sampler2D textureSceneColor;
uniform vec2 sizePixel;
uniform float edgeIntensity;
out vec4 fragColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float dist(vec4 s) { return s.a * s.a; }

void main() {
  vec4 c = texture(textureSceneColor, vTex);
  vec4 l = texture(textureSceneColor, vTex - vec2(sizePixel.x, 0.0));
  vec4 r = texture(textureSceneColor, vTex + vec2(sizePixel.x, 0.0));
  vec4 d = texture(textureSceneColor, vTex - vec2(0.0, sizePixel.y));
  vec4 u = texture(textureSceneColor, vTex + vec2(0.0, sizePixel.y));
  float dc = dist(c);
  float near = max(min(dc, min(min(dist(l), dist(r)), min(dist(d), dist(u)))), 0.0004);
  float bend = max(abs(dist(l) + dist(r) - 2.0 * dc), abs(dist(u) + dist(d) - 2.0 * dc)) / near;
  float light = max(abs(luma(l.rgb) + luma(r.rgb) - 2.0 * luma(c.rgb)), abs(luma(u.rgb) + luma(d.rgb) - 2.0 * luma(c.rgb)));
  // The distance is stored in 8 bits of its square root: near the eye one step is a large
  // relative change, so the threshold rises there.
  float quantum = 6.0 / 255.0 / max(c.a, 0.02);
  float edge = smoothstep(0.15 + quantum, 0.5 + quantum, bend) * 0.85 + smoothstep(0.15, 0.5, light) * 0.15;
  edge = clamp(edge * edgeIntensity * 0.5, 0.0, 1.0);
  fragColor = vec4(edge, edge, edge, 1.0);
}
