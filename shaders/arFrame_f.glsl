// Camera picture from its luma and chroma planes (full-range BT.601).
precision highp float;
in vec2 vTex;
uniform sampler2D textureY;
uniform sampler2D textureUV;
out vec4 fragColor;

void main() {
  float y = texture(textureY, vTex).r;
  vec2 uv = texture(textureUV, vTex).rg - 0.5;
  vec3 rgb = vec3(y + 1.402 * uv.y, y - 0.344 * uv.x - 0.714 * uv.y, y + 1.772 * uv.x);
  fragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
