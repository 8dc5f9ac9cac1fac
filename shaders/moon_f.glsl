// The phase image, turned so that it keeps its orientation to the horizon.
precision highp float;
uniform sampler2D Texture;
uniform float GravityAngle;
out vec4 fragColor;

void main() {
  vec2 p = gl_PointCoord - 0.5;
  float c = cos(GravityAngle), s = sin(GravityAngle);
  vec2 q = vec2(c * p.x - s * p.y, s * p.x + c * p.y) + 0.5;
  if (q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0) discard;
  vec4 moon = texture(Texture, q);
  fragColor = vec4(moon.rgb / max(moon.a, 0.001), moon.a);
}
