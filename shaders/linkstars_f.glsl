precision highp float;
uniform vec4 Color;
out vec4 fragColor;

void main() {
  fragColor = vec4(Color.rgb * 0.8, clamp(Color.a, 0.0, 1.0));
}
