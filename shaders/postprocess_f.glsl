// Edges: jumps of the distance kept in the scene's alpha (ridges in front of farther slopes, the
// skyline) and, more weakly, of brightness.
precision highp float;
in vec2 vTex;
uniform sampler2D textureSceneColor;
uniform vec2 sizePixel;
uniform float edgeIntensity;
out vec4 fragColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
  vec4 c = texture(textureSceneColor, vTex);
  float jump = 0.0;
  float light = 0.0;
  vec2 offsets[4] = vec2[4](vec2(sizePixel.x, 0.0), vec2(-sizePixel.x, 0.0), vec2(0.0, sizePixel.y),
                            vec2(0.0, -sizePixel.y));
  for (int i = 0; i < 4; ++i) {
    vec4 n = texture(textureSceneColor, vTex + offsets[i]);
    float near = max(min(n.a, c.a), 0.002);
    jump = max(jump, abs(n.a - c.a) / near);
    light = max(light, abs(luma(n.rgb) - luma(c.rgb)));
  }
  float edge = smoothstep(0.04, 0.3, jump) * 0.8 + smoothstep(0.12, 0.45, light) * 0.2;
  edge = clamp(edge * edgeIntensity * 0.5, 0.0, 1.0);
  fragColor = vec4(edge, edge, edge, 1.0);
}
