precision highp float;
in vec2 vTex;
uniform sampler2D Texture;
uniform float Luminosity;
out vec4 fragColor;

void main() {
  vec4 c = texture(Texture, vTex);
  fragColor = vec4(c.rgb * (0.3 + 0.8 * Luminosity), c.a);
}
