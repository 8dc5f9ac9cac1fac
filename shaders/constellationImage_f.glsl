precision highp float;
in vec2 vTex;
uniform sampler2D Texture;
uniform float Alpha;
out vec4 fragColor;

void main() {
  float grey = texture(Texture, vTex).r;
  fragColor = vec4(0.75, 0.82, 1.0, clamp(grey * Alpha, 0.0, 1.0));
}
