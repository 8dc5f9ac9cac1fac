precision highp float;
uniform sampler2D Texture;
uniform vec4 StarColor;
out vec4 fragColor;

void main() {
  vec4 sprite = texture(Texture, gl_PointCoord);
  float a = clamp(sprite.a * StarColor.a, 0.0, 1.0);
  fragColor = vec4(sprite.rgb * StarColor.rgb * max(StarColor.a, 1.0), a);
}
